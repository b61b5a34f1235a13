# Cross-building the Windows program on Debian with mingw-w64:
#   scripts/windows-deps.sh build-windows
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The posix thread model gives std::thread and std::mutex; -static puts the C++ runtime, winpthreads
# and the libraries into the .exe, so that it runs without any DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(LT_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${LT_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LT_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${LT_MINGW_TRIPLET}-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# FreeType and pugixml, built by scripts/windows-deps.sh into the build folder, and Debian's own
# mingw-w64 zlib. Nothing is ever looked up among the build machine's own libraries.
# A compiler check reads this file again in a scratch folder of its own: the paths below are only
# those of the real build folder.
get_property(lt_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(lt_in_try_compile)
  return()
endif()
set(LT_WINDOWS_DEPS "${CMAKE_BINARY_DIR}/deps/prefix" CACHE PATH "Libraries built for Windows")
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_FIND_ROOT_PATH /usr/${LT_MINGW_TRIPLET} ${LT_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "${LT_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# CTest runs every test program under wine, in a prefix of this build folder, quietly.
find_program(LT_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix
    WINEDLLOVERRIDES=mscoree,mshtml= ${LT_WINE})
