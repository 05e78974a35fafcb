# Fails when a source file includes a folder above its own: includes go from
# the programs (formpad, print, tambo) to shared to platform, never back, and
# no program includes another. Run as
#   cmake -DSOURCE_DIR=<top of the tree> -P cmake/include_rule.cmake
set(allowed_platform platform)
set(allowed_shared shared platform)
set(allowed_formpad formpad shared platform)
set(allowed_print print shared platform)
set(allowed_tambo tambo shared platform)
set(layers platform shared formpad print tambo)

set(faults "")
foreach(layer ${layers})
  file(GLOB_RECURSE files ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*" "\\1" folder "${line}")
      list(FIND allowed_${layer} ${folder} at)
      if(at EQUAL -1)
        file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
        list(APPEND faults "${rel}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes against the layering (programs -> shared -> platform):\n  ${text}")
endif()
