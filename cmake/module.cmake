# Warnings that our own code must pass; third-party headers are included as system headers.
add_library(holdout_warnings INTERFACE)
target_compile_options(holdout_warnings INTERFACE -Wall -Wextra -Wpedantic -Werror
  -Wno-missing-field-initializers)
if(EMSCRIPTEN)
  # The browser build's clang: its standard library has the coroutine types in std::experimental
  # only (platform/core/coro.h), and it cannot see a loop condition changed through a lambda.
  target_compile_options(holdout_warnings INTERFACE -Wno-deprecated-experimental-coroutine
    -Wno-for-loop-analysis)
endif()

# holdout_module(<name> <dir> DEPS <targets...> [WEB <subfolder> <files...>]): a static library
# from every .cpp in <dir>. A folder with no sources yet is an interface library, so the build
# list can name every module. In the browser build, WEB names the folder's files that a
# subfolder's sources (and JavaScript libraries) replace there.
set(HOLDOUT_MODULES "" CACHE INTERNAL "")
set(HOLDOUT_LAYERS "" CACHE INTERNAL "")
function(holdout_module name dir)
  cmake_parse_arguments(M "" "" "DEPS;WEB" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(EMSCRIPTEN AND M_WEB)
    list(POP_FRONT M_WEB web_dir)
    foreach(f ${M_WEB})
      list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${dir}/${f})
    endforeach()
    file(GLOB web_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/${web_dir}/*.cpp)
    list(APPEND sources ${web_sources})
    # JavaScript beside them is a library of functions those sources call.
    file(GLOB web_libraries CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/${web_dir}/*.js)
  endif()
  if(sources)
    add_library(holdout_${name} STATIC ${sources})
    target_include_directories(holdout_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(holdout_${name} PUBLIC ${M_DEPS} PRIVATE holdout_warnings)
    foreach(js ${web_libraries})
      target_link_options(holdout_${name} INTERFACE "SHELL:--js-library ${js}")
      set_property(TARGET holdout_${name} APPEND PROPERTY INTERFACE_LINK_DEPENDS ${js})
    endforeach()
  else()
    add_library(holdout_${name} INTERFACE)
    target_include_directories(holdout_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(holdout_${name} INTERFACE ${M_DEPS})
  endif()
  set(HOLDOUT_MODULES ${HOLDOUT_MODULES} holdout_${name} CACHE INTERNAL "")
  # For the layering check (cmake/check_includes.cmake): the folder and the modules it links.
  set(links "")
  foreach(dep IN LISTS M_DEPS)
    if(dep MATCHES "^holdout_")
      list(APPEND links ${dep})
    endif()
  endforeach()
  string(REPLACE ";" "," links "${links}")
  set(HOLDOUT_LAYERS ${HOLDOUT_LAYERS} "holdout_${name}=${dir}=${links}" CACHE INTERNAL "")
endfunction()

# Writes the folders and their links for the layering check; call once every module is declared.
function(holdout_write_layers file)
  list(JOIN HOLDOUT_LAYERS "\n" text)
  file(WRITE ${file} "${text}\n")
endfunction()
