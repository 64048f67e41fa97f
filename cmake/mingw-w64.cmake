# Cross-builds for 64-bit Windows with mingw-w64 (Debian: g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The -posix compilers use the POSIX thread model, which std::thread and std::mutex need; the
# static link leaves the .exe importing only system DLLs, so it runs with nothing installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(DRAWKIT_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DRAWKIT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DRAWKIT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DRAWKIT_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${DRAWKIT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# Cross-built tests run through Wine.
find_program(DRAWKIT_WINE wine)
if(DRAWKIT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DRAWKIT_WINE})
endif()
# No libraries beyond each target's own (CMake would add gdi32 and eight more to every link): the
# kit loads its GDI entry points by name, and a direct call would show here as a link error.
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
