# The browser build's libraries. scripts/web builds them once into build-web/deps: SDL2 and
# Bullet from Debian's source packages, and links to the header-only libraries of the desktop's
# Debian packages.
set(HOLDOUT_WEB_DEPS "${CMAKE_SOURCE_DIR}/build-web/deps" CACHE PATH "The browser build's dependency folder")
set(web_prefix "${HOLDOUT_WEB_DEPS}/prefix")
if(NOT EXISTS "${HOLDOUT_WEB_DEPS}/.built")
  message(FATAL_ERROR "the browser build's dependencies are missing: run scripts/web")
endif()

# Exceptions carry content and usage errors, as on the desktop. WebAssembly's own exceptions:
# emscripten's JavaScript ones route every call that has a destructor to run on the way out
# through a JavaScript trampoline, which cost the browser's frame more than its drawing did.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# The renderer needs OpenGL ES 3.0, which is WebGL 2.
add_link_options(-sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
# Warnings this compiler adds to ours are relaxed in cmake/module.cmake.

function(holdout_web_library name)
  cmake_parse_arguments(L "" "" "INCLUDE;LIBS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${L_INCLUDE}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${L_INCLUDE}" INTERFACE_LINK_LIBRARIES "${L_LIBS}")
endfunction()

holdout_web_library(nlohmann_json::nlohmann_json INCLUDE ${web_prefix}/include)
holdout_web_library(glm::glm INCLUDE ${web_prefix}/include)
holdout_web_library(stb INCLUDE ${web_prefix}/include/stb)
holdout_web_library(SDL2::SDL2 INCLUDE ${web_prefix}/include/SDL2 LIBS ${web_prefix}/lib/libSDL2.a)
set(bullet_libs)
foreach(lib BulletSoftBody BulletDynamics BulletCollision LinearMath)
  list(APPEND bullet_libs ${web_prefix}/lib/lib${lib}.a)
endforeach()
holdout_web_library(PkgConfig::BULLET INCLUDE ${web_prefix}/include/bullet LIBS "${bullet_libs}")
# WebGL comes with the browser; nothing to load.
holdout_web_library(PkgConfig::EPOXY)
if(EXISTS ${web_prefix}/lib/libbenchmark.a)
  holdout_web_library(benchmark::benchmark INCLUDE ${web_prefix}/include LIBS ${web_prefix}/lib/libbenchmark.a)
endif()
# Recast/Detour has no sources here for this compiler: the browser's navigation server is its own
# (src/platform/nav/web).
holdout_web_library(recast)
