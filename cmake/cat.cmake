# cmake -DOUTPUT=<file> -P cat.cmake <input>...: OUTPUT made of the inputs one after another, a
# blank line between (a library's licence text from the files its sources keep it in). An input
# written =<heading> is no file but a heading, framed by lines as the project's own notices are,
# for the next input (the pages' LICENSE.txt, where the texts of several works follow each other).
set(first 0)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(NOT first AND CMAKE_ARGV${i} STREQUAL "-P")
    math(EXPR first "${i} + 2")  # the arguments after the script's own path
  endif()
endforeach()
if(NOT first OR first GREATER last)
  message(FATAL_ERROR "usage: cmake -DOUTPUT=<file> -P cat.cmake [=<heading>] <input>...")
endif()
string(REPEAT "-" 78 rule)
set(text "")
set(headed FALSE)  # the last argument was a heading: its text follows at once
foreach(i RANGE ${first} ${last})
  if(text AND NOT headed)
    string(APPEND text "\n")
  endif()
  if(CMAKE_ARGV${i} MATCHES "^=(.+)")
    string(APPEND text "${rule}\n${CMAKE_MATCH_1}\n${rule}\n")
    set(headed TRUE)
    continue()
  endif()
  file(READ "${CMAKE_ARGV${i}}" part)
  string(REGEX REPLACE "\n+$" "" part "${part}")
  string(APPEND text "${part}\n")
  set(headed FALSE)
endforeach()
file(WRITE ${OUTPUT} "${text}")
