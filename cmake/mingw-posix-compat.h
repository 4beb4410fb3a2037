// The POSIX spellings the core uses that mingw-w64 lacks, for the cross build only: the toolchain file
// includes this ahead of every source, so the core's own files stay free of platform blocks.
#pragma once

// mingw's <time.h> declares localtime_r (on top of localtime_s) only when asked for the thread-safe functions.
#ifndef _POSIX_THREAD_SAFE_FUNCTIONS
#define _POSIX_THREAD_SAFE_FUNCTIONS 200112L
#endif

#include <fcntl.h>
#ifndef O_CLOEXEC
// Windows' name for a descriptor that child processes do not inherit.
#define O_CLOEXEC _O_NOINHERIT
#endif

#ifdef __cplusplus
#include <io.h>
// A std::filesystem::path is wide text on Windows; POSIX open takes the narrow form only.
inline int open(const wchar_t* path, int flags)
{
    return _wopen(path, flags);
}
#endif
