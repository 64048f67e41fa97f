# drawkit_listed_cases(<var> <script> COMMAND <command>...): the cases a test script lists, one a
# line, as <command> prints them at configure time; the configure runs again whenever the script
# changes, so that a case added to it becomes a test without a list kept by hand. Python scripts
# are listed by tests/list_cases.py (DRAWKIT_LIST_CASES), the page tests by their own --list.
set(DRAWKIT_LIST_CASES ${PROJECT_SOURCE_DIR}/tests/list_cases.py)

function(drawkit_listed_cases var script)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" COMMAND)
  execute_process(COMMAND ${arg_COMMAND} OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot list the cases of ${script}: ${errors}")
  endif()
  string(STRIP "${listed}" listed)
  string(REPLACE "\n" ";" listed "${listed}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script} ${DRAWKIT_LIST_CASES})
  set(${var} ${listed} PARENT_SCOPE)
endfunction()
