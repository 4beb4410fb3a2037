#include "cli/StandardOutput.h"

#include "output/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

void HoldStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open takes the lowest free descriptor, which is fd itself while the lower ones are held already.
        const int held = ::open("/dev/null", O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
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
        const ssize_t written = ::write(m_fd, from, static_cast<std::size_t>(pptr() - from));
        if (written >= 0)
            from += written;
        else if (errno != EINTR)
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
    if (error == 0 && ::close(m_fd) != 0 && errno != EINTR)
        error = errno;
    if (error != 0)
        throw OutputError(std::strerror(error), m_name);
}
