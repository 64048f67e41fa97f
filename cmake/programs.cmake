# drawkit_install_program(<program> <description>): where a program of the project goes. On
# Windows its .exe gets its icon, version information and manifest and goes to the top of the
# release folder (packaging/windows); elsewhere it goes to games/, as Debian and the FHS keep
# games (/usr/games, /usr/local/games).
if(WIN32)
  include(${PROJECT_SOURCE_DIR}/packaging/windows/resources.cmake)
endif()

function(drawkit_install_program program description)
  if(WIN32)
    drawkit_windows_program(${program} "${description}")
  else()
    install(TARGETS ${program} RUNTIME DESTINATION games COMPONENT programs)
  endif()
endfunction()
