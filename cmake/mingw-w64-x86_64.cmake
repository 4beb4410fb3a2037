# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads, which std::thread and gtest need).
# The results run under wine; -static keeps them free of mingw's runtime DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GD_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GD_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GD_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${GD_MINGW_TRIPLE}-windres)

# Look for libraries and headers only in the cross tree, never among the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${GD_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config would otherwise offer the host's Linux libraries (libxlsxwriter) to the Windows build.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${GD_MINGW_TRIPLE}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_C_FLAGS_INIT "-include ${CMAKE_CURRENT_LIST_DIR}/mingw-posix-compat.h")
set(CMAKE_CXX_FLAGS_INIT "-include ${CMAKE_CURRENT_LIST_DIR}/mingw-posix-compat.h")
