# Writes the service worker (sw.js) for the page in SITE: its cache is named after a hash of the
# site's files, so every build that changes a file replaces the cache. Run with
#   cmake -DSITE=... -DTEMPLATE=.../sw.js.in -P site_version.cmake
set(names index.html page.js holdout.js holdout.wasm holdout.data recast-navigation.wasm.js
          recast-navigation.wasm.wasm manifest.webmanifest icon-192.png icon-512.png)
set(hashes "")
set(list "")
foreach(n ${names})
  file(MD5 ${SITE}/${n} h)
  string(APPEND hashes ${h})
  if(list)
    string(APPEND list ", ")
  endif()
  string(APPEND list "'${n}'")
endforeach()
string(MD5 version "${hashes}")
string(SUBSTRING ${version} 0 12 HOLDOUT_SITE_VERSION)
# The folder itself: the installed app starts there.
set(HOLDOUT_SITE_FILES "'./', ${list}")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
