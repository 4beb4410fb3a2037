# Cross build for 32-bit Windows with Debian's mingw-w64 (package g++-mingw-w64-i686-posix). A kernel without
# 32-bit support runs none of its programs, not even under wine: its images are checked, not run.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(GD_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
