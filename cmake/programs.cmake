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
  # A page is its .html with the .js and .wasm beside it, and its .asyncify build's.
  if(EMSCRIPTEN)
    set(files "")
    foreach(file IN ITEMS js wasm asyncify.js asyncify.wasm)
      list(APPEND files $<TARGET_FILE_DIR:${program}>/${program}.${file})
    endforeach()
    install(FILES ${files} DESTINATION games COMPONENT programs)
  endif()
endfunction()

# drawkit_cp1251_texts(<target>): the target's string literals are CP1251 bytes, its sources UTF-8.
# GCC converts them itself (-fexec-charset); clang (emscripten's) knows only UTF-8, so the target
# compiles CP1251 copies of its sources, made by a build step whenever a source changes, whose
# bytes clang keeps.
function(drawkit_cp1251_texts target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fexec-charset=CP1251)
    return()
  endif()
  find_program(ICONV iconv REQUIRED)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(copies)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
    get_filename_component(name ${source} NAME)
    set(copy ${CMAKE_CURRENT_BINARY_DIR}/cp1251/${target}/${name})
    add_custom_command(OUTPUT ${copy}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/cp1251/${target}
      COMMAND ${ICONV} -f UTF-8 -t CP1251 -o ${copy}.new ${path}
      COMMAND ${CMAKE_COMMAND} -E rename ${copy}.new ${copy}
      DEPENDS ${path} COMMENT "CP1251 copy of ${source}" VERBATIM)
    list(APPEND copies ${copy})
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${copies})
  target_compile_options(${target} PRIVATE -Wno-invalid-source-encoding)
  target_include_directories(${target} PRIVATE ${dir})
endfunction()
