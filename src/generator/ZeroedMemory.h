#pragma once
// Zeroed memory straight from the system for tables of tens of megabytes that a run reads at random: pages a run
// never touches cost nothing, and where the system offers huge pages the table lies on them, so that its random
// reads miss the address translation cache less and a large run takes a few page faults instead of thousands.

#include <cstddef>
#include <utility>

class ZeroedMemory
{
public:
    ZeroedMemory() = default;
    // bytes zeroed bytes, aligned for any type; throws std::bad_alloc when the system has no room.
    explicit ZeroedMemory(std::size_t bytes);
    ZeroedMemory(ZeroedMemory&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_mapping(std::exchange(other.m_mapping, nullptr)),
          m_mappingBytes(std::exchange(other.m_mappingBytes, 0))
    {
    }
    ZeroedMemory& operator=(ZeroedMemory&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_data = std::exchange(other.m_data, nullptr);
            m_mapping = std::exchange(other.m_mapping, nullptr);
            m_mappingBytes = std::exchange(other.m_mappingBytes, 0);
        }
        return *this;
    }
    ZeroedMemory(const ZeroedMemory&) = delete;
    ZeroedMemory& operator=(const ZeroedMemory&) = delete;
    ~ZeroedMemory() { Release(); }

    template <typename T> T* As() const { return static_cast<T*>(m_data); }

private:
    // Gives the block back to the system, each platform in its own way, and leaves this empty.
    void Release() noexcept;

    void* m_data = nullptr;
    void* m_mapping = nullptr; // what goes back to the system: m_data lies inside it
    std::size_t m_mappingBytes = 0;
};
