# Shared compile options for every target of the project.
add_library(zelvora_options INTERFACE)
# Records are built with designated initializers naming any subset of fields.
target_compile_options(zelvora_options INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(ZELVORA_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # In a batch every source but the first reads as an included header, so GCC would flag each
  # file-local type used by a coroutine frame or a lambda member.
  target_compile_options(zelvora_options INTERFACE -Wno-subobject-linkage)
endif()
if(ZELVORA_WERROR)
  target_compile_options(zelvora_options INTERFACE -Werror)
endif()
if(ZELVORA_SANITIZE)
  target_compile_options(zelvora_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(zelvora_options INTERFACE -fsanitize=address,undefined)
endif()

# zelvora_add_library(<name> SOURCES ... DEPS ...)
function(zelvora_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC zelvora_options ${ARG_DEPS})
endfunction()

# zelvora_add_layer(<name> <dir> DEPS ...): one library per layer, built from
# every source file under <dir>; header-only until it has a .cpp file.
function(zelvora_add_layer name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${dir}/*.h)
  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC zelvora_options ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE ${headers})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE zelvora_options ${ARG_DEPS})
  endif()
endfunction()
