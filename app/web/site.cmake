# The browser build's page, in build-web/site: the game as holdout.js + holdout.wasm, its content
# and fonts packed into holdout.data, the page, and the navigation library's module.
set(site ${CMAKE_BINARY_DIR}/site)
set(web ${CMAKE_CURRENT_SOURCE_DIR}/web)
add_executable(holdout web_main.cpp)
target_link_libraries(holdout PRIVATE holdout_app holdout_warnings)
set_target_properties(holdout PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site} SUFFIX .js)

# The fonts the renderer reads, at the same paths as on the desktop.
set(fonts /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
set(packed "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content")
foreach(f ${fonts})
  list(APPEND packed "SHELL:--preload-file ${f}@${f}")
endforeach()
file(GLOB_RECURSE content_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)

target_link_options(holdout PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=FS
  # SDL's audio resumes the browser's audio context on the first touch or key through these.
  "SHELL:-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web}/library_funcs.json"
  "SHELL:--pre-js ${web}/pre.js"
  ${packed})
set_property(TARGET holdout APPEND PROPERTY LINK_DEPENDS ${web}/pre.js ${web}/library_funcs.json ${content_files})

# The navigation library's own module (see src/platform/nav/web), loaded by the page first.
set(recast ${HOLDOUT_WEB_DEPS}/npm/node_modules/@recast-navigation/wasm/dist)
set(recast_files ${recast}/recast-navigation.wasm.js ${recast}/recast-navigation.wasm.wasm)

# Copied on every build (a few files): the page changes without the game relinking. The icons
# are drawn by tools/make_icons.py and checked in; the service worker is written last, named
# after every file it keeps.
add_custom_target(holdout_site ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${web}/index.html ${web}/page.js ${web}/manifest.webmanifest
          ${web}/icon-192.png ${web}/icon-512.png ${recast_files} ${site}
  COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DTEMPLATE=${web}/sw.js.in -P ${web}/site_version.cmake
  DEPENDS holdout VERBATIM)
