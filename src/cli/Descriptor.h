#pragma once
// The few descriptor calls that CheckedOutput makes, one file per system (DescriptorPosix.cpp,
// DescriptorWindows.cpp), so that the checked output itself is written once.

#include <cstddef>

// Makes fd ready to take bytes as they are: Windows' text mode would turn every LF into CR LF, so that CSV rows,
// which end in CR LF already, would end in CR CR LF. Nothing elsewhere.
void PrepareForBytes(int fd);
// One write of up to size bytes: how many were written, or -1 with errno set (EINTR: try again).
long WriteSome(int fd, const char* data, std::size_t size);
// Closes fd: 0, or the errno of a failed close (EINTR counts as closed).
int CloseDescriptor(int fd);
