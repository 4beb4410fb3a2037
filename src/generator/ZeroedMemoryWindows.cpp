#include "generator/ZeroedMemory.h"

#include <cstdlib>
#include <new>

// Large pages on Windows need a privilege that users lack: calloc, which takes fresh pages from the system already
// zeroed, is what the system offers.

ZeroedMemory::ZeroedMemory(std::size_t bytes)
{
    if (bytes == 0)
        return;
    m_mapping = std::calloc(bytes, 1);
    if (!m_mapping)
        throw std::bad_alloc();
    m_data = m_mapping;
    m_mappingBytes = bytes;
}

void ZeroedMemory::Release() noexcept
{
    std::free(m_mapping);
    m_data = nullptr;
    m_mapping = nullptr;
    m_mappingBytes = 0;
}
