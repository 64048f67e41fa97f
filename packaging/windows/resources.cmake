# What the Windows programs and their release files say about themselves, and
# drawkit_windows_program(<program> <description>), which gives a program's .exe its icon, its
# version information and its application manifest, and installs it at the top of the release
# folder, beside the readme. The icons are drawn by this folder's CMakeLists.txt (the target
# drawkit_windows_icons).
include_guard(DIRECTORY)

set(DRAWKIT_WINDOWS_DIR ${CMAKE_CURRENT_LIST_DIR})
set(DRAWKIT_WINDOWS_ICON_DIR ${PROJECT_BINARY_DIR}/packaging/windows/icons)
set(DRAWKIT_WINDOWS_PRODUCT "drawkit games")
# The copyright holder, as the licence names them: the company of the version information, the
# publisher of the installer.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE DRAWKIT_RC_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) [0-9, -]+ " "" DRAWKIT_RC_COMPANY "${DRAWKIT_RC_COPYRIGHT}")
# Windows versions have four numbers.
set(DRAWKIT_RC_VERSION_PARTS)
foreach(part MAJOR MINOR PATCH TWEAK)
  if(PROJECT_VERSION_${part} STREQUAL "")
    list(APPEND DRAWKIT_RC_VERSION_PARTS 0)
  else()
    list(APPEND DRAWKIT_RC_VERSION_PARTS ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN DRAWKIT_RC_VERSION_PARTS "," DRAWKIT_RC_VERSION_COMMAS)
list(JOIN DRAWKIT_RC_VERSION_PARTS "." DRAWKIT_RC_VERSION_DOTS)

function(drawkit_windows_program program description)
  set(DRAWKIT_RC_PROGRAM ${program})
  set(DRAWKIT_RC_DESCRIPTION ${description})
  set(DRAWKIT_RC_ICON ${DRAWKIT_WINDOWS_ICON_DIR}/${program}.ico)
  set(DRAWKIT_RC_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${program}.manifest)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${program}.rc)
  configure_file(${DRAWKIT_WINDOWS_DIR}/program.manifest.in ${DRAWKIT_RC_MANIFEST} @ONLY)
  configure_file(${DRAWKIT_WINDOWS_DIR}/program.rc.in ${rc} @ONLY)
  target_sources(${program} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${DRAWKIT_RC_ICON};${DRAWKIT_RC_MANIFEST}")
  add_dependencies(${program} drawkit_windows_icons)
  install(TARGETS ${program} RUNTIME DESTINATION . COMPONENT programs)
endfunction()
