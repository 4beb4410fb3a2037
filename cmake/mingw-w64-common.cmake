# What both Windows cross builds share; the toolchain file of each sets GD_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR
# first. Debian's mingw-w64 with posix threads, which std::thread and gtest need.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${GD_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GD_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${GD_MINGW_TRIPLE}-windres)
# The packages' checks read the images' import tables with the matching objdump.
set(GD_MINGW_OBJDUMP ${GD_MINGW_TRIPLE}-objdump)

# Look for libraries and headers only in the cross tree, never among the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${GD_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config would otherwise offer the host's Linux libraries (libxlsxwriter) to the Windows build.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${GD_MINGW_TRIPLE}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# -static takes libgcc, libstdc++ and winpthread in as static libraries: a user's Windows needs no DLL of mingw's.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)
set(CMAKE_C_FLAGS_INIT "-include ${CMAKE_CURRENT_LIST_DIR}/mingw-posix-compat.h")
set(CMAKE_CXX_FLAGS_INIT "-include ${CMAKE_CURRENT_LIST_DIR}/mingw-posix-compat.h")
