# Cross build for 64-bit Windows with Debian's mingw-w64. The results run under wine.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(GD_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
