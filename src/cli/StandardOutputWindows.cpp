// The Windows form, on the C runtime's descriptors. The descriptor is switched to binary mode: text mode would turn
// every LF into CR LF, so that CSV rows, which end in CR LF already, would end in CR CR LF.

#include "cli/StandardOutput.h"

#include "output/OutputFile.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>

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

CheckedOutput::Buffer::Buffer(int fd) : m_fd(fd)
{
    setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
}

bool CheckedOutput::Buffer::Drain()
{
    const char* from = pbase();
    while (m_error == 0 && from < pptr()) {
        const int written = _write(m_fd, from, static_cast<unsigned>(pptr() - from));
        if (written >= 0)
            from += written;
        else
            m_error = errno;
    }
    setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
    return m_error == 0;
}

CheckedOutput::Buffer::int_type CheckedOutput::Buffer::overflow(int_type c)
{
    if (!Drain())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

int CheckedOutput::Buffer::sync()
{
    return Drain() ? 0 : -1;
}

CheckedOutput::CheckedOutput(int fd, const char* name) : std::ostream(nullptr), m_buffer(fd), m_fd(fd), m_name(name)
{
    _setmode(fd, _O_BINARY);
    rdbuf(&m_buffer);
}

CheckedOutput::~CheckedOutput()
{
    if (!m_closed)
        m_buffer.Drain();
}

void CheckedOutput::Finish()
{
    m_buffer.Drain();
    int error = m_buffer.Error();
    m_closed = true;
    // Closed only when everything went well: a close after a failure adds nothing to tell.
    if (error == 0 && _close(m_fd) != 0)
        error = errno;
    if (error != 0)
        throw OutputError(std::strerror(error), m_name);
}
