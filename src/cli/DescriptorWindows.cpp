// The Windows form, on the C runtime's descriptors.

#include "cli/Descriptor.h"
#include "cli/StandardOutput.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>

void HoldStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        // -2: the descriptor exists but no stream stands behind it (a program started without a console).
        const intptr_t handle = _get_osfhandle(fd);
        if (handle != -1 && handle != -2)
            continue;
        if (handle == -2)
            _close(fd);
        // _open takes the lowest free descriptor, which is fd itself while the lower ones are held already.
        const int held = _open("NUL", _O_RDONLY | _O_BINARY);
        if (held >= 0 && held != fd) {
            _dup2(held, fd);
            _close(held);
        }
    }
}

void PrepareForBytes(int fd)
{
    _setmode(fd, _O_BINARY);
}

long WriteSome(int fd, const char* data, std::size_t size)
{
    return _write(fd, data, static_cast<unsigned>(size));
}

int CloseDescriptor(int fd)
{
    return _close(fd) != 0 ? errno : 0;
}
