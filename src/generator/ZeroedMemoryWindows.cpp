#include "generator/ZeroedMemory.h"

#include <cstdlib>
#include <new>
#include <utility>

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

ZeroedMemory::ZeroedMemory(ZeroedMemory&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_mapping(std::exchange(other.m_mapping, nullptr)),
      m_mappingBytes(std::exchange(other.m_mappingBytes, 0))
{
}

ZeroedMemory& ZeroedMemory::operator=(ZeroedMemory&& other) noexcept
{
    if (this != &other) {
        Release();
        m_data = std::exchange(other.m_data, nullptr);
        m_mapping = std::exchange(other.m_mapping, nullptr);
        m_mappingBytes = std::exchange(other.m_mappingBytes, 0);
    }
    return *this;
}

ZeroedMemory::~ZeroedMemory()
{
    Release();
}

void ZeroedMemory::Release() noexcept
{
    std::free(m_mapping);
    m_data = nullptr;
    m_mapping = nullptr;
    m_mappingBytes = 0;
}
