# Fails when a source of src/ includes a header of a folder its own folder may not use.
# Run as: cmake -DSOURCE_DIR=src -DLAYERS=platform,log,... -DTOP=cli,ui -P CheckLayerIncludes.cmake
# LAYERS lists the core's folders lowest first: a layer may use itself and the layers before it.
# The TOP folders may use every layer and themselves, not each other.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" layers "${LAYERS}")
string(REPLACE "," ";" top "${TOP}")
set(folders ${layers} ${top})

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(violations "")
foreach(source ${sources})
  string(REGEX MATCH "^[^/]+" folder "${source}")
  if(NOT folder IN_LIST folders)
    continue()
  endif()
  list(FIND layers ${folder} index)
  if(index EQUAL -1)
    set(allowed ${layers} ${folder})
  else()
    math(EXPR count "${index} + 1")
    list(SUBLIST layers 0 ${count} allowed)
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^/\"]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^/\"]+)/.*" "\\1" used "${line}")
    if(used IN_LIST folders AND NOT used IN_LIST allowed)
      string(APPEND violations "  ${source}: ${line}\n")
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Upward includes (a layer may use only itself and the layers below it: "
                      "${LAYERS}; ${TOP} on top):\n${violations}")
endif()
