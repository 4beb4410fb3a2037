#pragma once
// Zeroed memory straight from the system for tables of tens of megabytes that a run reads at random: pages a run
// never touches cost nothing, and where the system offers huge pages the table lies on them, so that its random
// reads miss the address translation cache less and a large run takes a few page faults instead of thousands.

#include <cstddef>

class ZeroedMemory
{
public:
    ZeroedMemory() = default;
    // bytes zeroed bytes, aligned for any type; throws std::bad_alloc when the system has no room.
    explicit ZeroedMemory(std::size_t bytes);
    ZeroedMemory(ZeroedMemory&& other) noexcept;
    ZeroedMemory& operator=(ZeroedMemory&& other) noexcept;
    ZeroedMemory(const ZeroedMemory&) = delete;
    ZeroedMemory& operator=(const ZeroedMemory&) = delete;
    ~ZeroedMemory();

    template <typename T> T* As() const { return static_cast<T*>(m_data); }

private:
    void Release() noexcept;

    void* m_data = nullptr;
    void* m_mapping = nullptr; // what goes back to the system: m_data lies inside it
    std::size_t m_mappingBytes = 0;
};
