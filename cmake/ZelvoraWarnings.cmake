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

# zelvora_add_layer(<name> <dir> DEPS ... [EXCLUDE <files>...]): one library per layer, built
# from every source file under <dir> but the excluded ones (a module's); header-only until it
# has a .cpp file.
function(zelvora_add_layer name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${dir}/*.h)
  if(ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${ARG_EXCLUDE})
    list(REMOVE_ITEM headers ${ARG_EXCLUDE})
  endif()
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

# zelvora_add_module(<name> SOURCES ... LIBS ... DEPS ...): the heavy half of a feature. Its
# sources are compiled once (position-independent, symbols hidden) into the object library
# zelvora_<name>_objects, which the tests link directly (with DEPS and LIBS), and linked with
# LIBS alone into libzelvora_<name>.so beside the application, which loads it on first use
# (core/module_loader.h). What the module uses of our other code comes from the application,
# which exports exactly that (zelvora_export_to_modules).
function(zelvora_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEPS" ${ARGN})
  set(objects zelvora_${name}_objects)
  add_library(${objects} OBJECT ${ARG_SOURCES})
  set_target_properties(${objects} PROPERTIES POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${objects} PRIVATE -fno-semantic-interposition)
  target_link_libraries(${objects} PUBLIC ${ARG_DEPS} ${ARG_LIBS})
  add_library(zelvora_${name} MODULE $<TARGET_OBJECTS:${objects}>)
  # The shared libraries our code uses, so that each symbol the module takes from one is
  # bound to it by name (only those it uses are kept).
  target_link_libraries(zelvora_${name} PRIVATE ${ARG_LIBS} Qt6::Widgets Qt6::Network
    QCoro6::Core QCoro6::Network ICU::uc ICU::i18n zelvora_options)
  target_link_options(zelvora_${name} PRIVATE LINKER:--as-needed LINKER:-O1)
  set_target_properties(zelvora_${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/src/app)
  set_property(GLOBAL APPEND PROPERTY ZELVORA_MODULES zelvora_${name})
endfunction()

# zelvora_export_to_modules(<executable> ARCHIVES <static libraries>...): the executable
# exports, and takes from the archives, every symbol the modules need from them (no more: a
# smaller dynamic symbol table), listed after the modules are linked.
function(zelvora_export_to_modules target)
  cmake_parse_arguments(ARG "" "" "ARCHIVES" ${ARGN})
  get_property(modules GLOBAL PROPERTY ZELVORA_MODULES)
  set(prefix ${CMAKE_CURRENT_BINARY_DIR}/${target}_module_exports)
  set(module_files)
  foreach(module ${modules})
    list(APPEND module_files $<TARGET_FILE:${module}>)
  endforeach()
  set(archive_files)
  foreach(archive ${ARG_ARCHIVES})
    list(APPEND archive_files $<TARGET_FILE:${archive}>)
  endforeach()
  add_custom_command(OUTPUT ${prefix}.dynlist ${prefix}.ld
    COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/module_exports.sh ${CMAKE_NM} ${prefix}
      ${module_files} -- ${archive_files}
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/module_exports.sh ${modules} ${ARG_ARCHIVES}
    COMMENT "Listing what the modules use of ${target}" VERBATIM)
  add_custom_target(${target}_module_exports DEPENDS ${prefix}.dynlist ${prefix}.ld)
  add_dependencies(${target} ${target}_module_exports ${modules})
  target_link_options(${target} PRIVATE LINKER:--dynamic-list=${prefix}.dynlist)
  target_link_libraries(${target} PRIVATE ${prefix}.ld)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${prefix}.dynlist ${prefix}.ld)
endfunction()
