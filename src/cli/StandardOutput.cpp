/*
 * Collects output in a fixed buffer and writes it to a descriptor when the buffer fills, on a
 * flush or at Finish. Drain does the writing for all of these and keeps the first error, after
 * which nothing more is written.
 */
#include "cli/StandardOutput.h"

#include "cli/Descriptor.h"
#include "output/OutputFile.h"

#include <cerrno>
#include <cstring>

CheckedOutput::Buffer::Buffer(int fd) : m_fd(fd)
{
    setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
}

bool CheckedOutput::Buffer::Drain()
{
    const char* from = pbase();
    // A write may take only part of the bytes, so the loop continues from where it stopped; an
    // interrupted call is repeated.
    while (m_error == 0 && from < pptr()) {
        const long written = WriteSome(m_fd, from, static_cast<std::size_t>(pptr() - from));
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

// The base is built before m_buffer exists, so it starts without a buffer and rdbuf attaches it
// afterwards.
CheckedOutput::CheckedOutput(int fd, const char* name) : std::ostream(nullptr), m_buffer(fd), m_fd(fd), m_name(name)
{
    PrepareForBytes(fd);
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
    if (error == 0)
        error = CloseDescriptor(m_fd);
    if (error != 0)
        throw OutputError(std::strerror(error), m_name);
}
