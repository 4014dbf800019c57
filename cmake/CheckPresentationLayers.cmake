# cmake -DROOT=<folder holding the feature folders> -P CheckPresentationLayers.cmake
#
# The screens depend downward only: core/ is the bottom and includes no other
# folder; main/ (the frame) includes core/ alone; a feature folder includes
# core/, main/ and itself, never another feature. The composition root that
# names every feature lives above them all, in src/app.
cmake_minimum_required(VERSION 3.20)
if(NOT ROOT OR NOT IS_DIRECTORY "${ROOT}")
  message(FATAL_ERROR "ROOT must name the presentation folder")
endif()
file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/*.h" "${ROOT}/*.cpp")
set(faults "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" folder "${file}")
  if(folder STREQUAL file)
    continue()  # a file beside the folders belongs to none
  endif()
  if(folder STREQUAL "core")
    set(allowed core)
  elseif(folder STREQUAL "main")
    set(allowed core main)
  else()
    set(allowed core main ${folder})
  endif()
  file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"presentation/")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"presentation/([^/\"]+)/.*$" "\\1" target "${line}")
    if(target STREQUAL line)
      continue()
    endif()
    if(NOT target IN_LIST allowed)
      string(STRIP "${line}" line)
      string(APPEND faults "  ${file}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes that run across or up the screens' layers:\n${faults}"
                      "A piece two features share belongs in presentation/core; "
                      "what lists the features belongs in src/app.")
endif()
list(LENGTH files count)
message(STATUS "${count} files follow the layering")
