# A CMake toolchain file for programs on this kit, cross-built on Linux for 64-bit Windows with
# mingw-w64's POSIX-thread compilers (Debian: g++-mingw-w64-x86-64-posix):
#     cmake -B build -DCMAKE_TOOLCHAIN_FILE=<kit>/mingw-w64.cmake
# Libraries, headers and packages come from the compilers' own folder and from the kit this file
# is in (find_package(drawkit) finds it so), never from the build machine's. Programs link
# statically: the .exe needs no MinGW DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${CMAKE_CURRENT_LIST_DIR})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
