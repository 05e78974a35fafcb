# Fails when a source file includes a folder it may not: includes go from
# the programs (formpad, print, tambo) to shared to platform, never back, and
# no program includes another. Inside formpad/ and print/ each module folder
# names the module folders it may include; a module that is not named stays
# out of reach. Run as
#   cmake -DSOURCE_DIR=<top of the tree> -P cmake/include_rule.cmake
cmake_minimum_required(VERSION 3.25)
set(allowed_platform platform)
set(allowed_shared shared platform)
set(allowed_tambo tambo shared platform)

# formpad: the modules still reach each other through the program's state
# (formpad/app); the undo history, the text editor and the calculator stand
# below them.
set(allowed_formpad/addendum formpad/addendum formpad/app formpad/screens formpad/text_editor formpad/undo shared platform)
set(allowed_formpad/app formpad/app formpad/addendum formpad/calculator formpad/companions formpad/extraction formpad/library formpad/screens formpad/spelling formpad/text_editor shared platform)
set(allowed_formpad/calculator formpad/calculator formpad/text_editor shared platform)
set(allowed_formpad/companions formpad/companions formpad/app formpad/screens shared platform)
set(allowed_formpad/extraction formpad/extraction formpad/addendum formpad/app formpad/screens shared platform)
set(allowed_formpad/library formpad/library formpad/app formpad/screens formpad/text_editor shared platform)
set(allowed_formpad/screens formpad/screens formpad/app shared platform)
set(allowed_formpad/spelling formpad/spelling formpad/addendum formpad/screens shared platform)
set(allowed_formpad/text_editor formpad/text_editor formpad/undo shared platform)
set(allowed_formpad/undo formpad/undo shared platform)

# print: from the console and the PAK file up to the program; the PAK run,
# the printer output, the stateline and the diagnostics still include each
# other.
set(allowed_print/app print/app print/console print/job print/menus print/pak_run print/stateline shared platform)
set(allowed_print/console print/console shared platform)
set(allowed_print/devices print/devices print/console print/pak shared platform)
set(allowed_print/diagnostics print/diagnostics print/console print/devices print/job print/pages print/pak print/pak_run shared platform)
set(allowed_print/docout print/docout shared platform)
set(allowed_print/job print/job print/devices print/pages print/pak shared platform)
set(allowed_print/menus print/menus print/console print/devices print/diagnostics print/job print/output print/pak print/pak_run print/stateline shared platform)
set(allowed_print/output print/output print/console print/job print/pages print/pak_run shared platform)
set(allowed_print/pages print/pages print/console shared platform)
set(allowed_print/pak print/pak print/console shared platform)
set(allowed_print/pak_run print/pak_run print/console print/job print/output print/pages print/pak print/stateline shared platform)
set(allowed_print/sheets print/sheets print/pages shared platform)
set(allowed_print/stateline print/stateline print/console print/diagnostics print/job print/pak_run shared platform)

set(layers platform shared tambo
  formpad/addendum
  formpad/app
  formpad/calculator
  formpad/companions
  formpad/extraction
  formpad/library
  formpad/screens
  formpad/spelling
  formpad/text_editor
  formpad/undo
  print/app
  print/console
  print/devices
  print/diagnostics
  print/docout
  print/job
  print/menus
  print/output
  print/pages
  print/pak
  print/pak_run
  print/sheets
  print/stateline)

set(faults "")
foreach(layer ${layers})
  file(GLOB_RECURSE files ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.inc)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line ${lines})
      # The folder of an include is its path without the file name.
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"(([a-z_]+/)*[a-z_]+)/[^/\"]*\".*" "\\1" folder "${line}")
      list(FIND allowed_${layer} ${folder} at)
      if(at EQUAL -1)
        file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
        list(APPEND faults "${rel}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

# Every source of formpad/ and print/ lives in a module folder named above.
file(GLOB entries LIST_DIRECTORIES true ${SOURCE_DIR}/formpad/* ${SOURCE_DIR}/print/*)
foreach(entry ${entries})
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${entry})
  if(NOT IS_DIRECTORY ${entry})
    list(APPEND faults "${rel}: not in a module folder")
  elseif(NOT rel IN_LIST layers)
    list(APPEND faults "${rel}: a module folder without its includes named here")
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes against the layering (programs -> shared -> platform, modules as cmake/include_rule.cmake names them):\n  ${text}")
endif()
