# SPDX-License-Identifier: MIT
# Fails when a file of the rules (FOLDER, engine/) includes a header of the
# project from anywhere but engine/: the system's adapters, the window and
# the tests build on the rules, never the other way round.
#
#   cmake -DFOLDER=<engine folder> -P check_engine_includes.cmake

file(GLOB files ${FOLDER}/*.h ${FOLDER}/*.cpp)
set(offences)
foreach(path IN LISTS files)
  file(STRINGS ${path} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]*)\"" AND NOT CMAKE_MATCH_1 MATCHES "^engine/")
      list(APPEND offences "${path}: ${line}")
    elseif(line MATCHES "#[ \t]*include[ \t]*<((system|ui|tests|bench|fuzz)/[^>]*)>")
      list(APPEND offences "${path}: ${line}")
    endif()
  endforeach()
endforeach()
if(offences)
  list(JOIN offences "\n  " report)
  message(FATAL_ERROR "The engine includes from outside engine/:\n  ${report}")
endif()
