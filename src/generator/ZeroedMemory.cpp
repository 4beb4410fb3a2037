#include "generator/ZeroedMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace {

// The huge page of x86-64 and arm64 Linux.
constexpr std::size_t HugePage = std::size_t{2} << 20;

} // namespace

ZeroedMemory::ZeroedMemory(std::size_t bytes)
{
    if (bytes == 0)
        return;
    // One huge page more than asked, so that the block can begin on a huge page's boundary: only whole aligned huge
    // pages can back it.
    const bool huge = bytes >= HugePage;
    m_mappingBytes = huge ? bytes + HugePage : bytes;
    void* mapping = mmap(nullptr, m_mappingBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::bad_alloc();
    m_mapping = mapping;
    m_data = mapping;
    if (huge) {
        const auto address = reinterpret_cast<std::uintptr_t>(mapping);
        m_data = reinterpret_cast<void*>((address + HugePage - 1) & ~(std::uintptr_t{HugePage} - 1));
#ifdef MADV_HUGEPAGE
        // Advice only: where huge pages are off or used up, the block stays on small pages and works the same.
        madvise(m_data, bytes, MADV_HUGEPAGE);
#endif
    }
}

void ZeroedMemory::Release() noexcept
{
    if (m_mapping)
        munmap(m_mapping, m_mappingBytes);
    m_data = nullptr;
    m_mapping = nullptr;
    m_mappingBytes = 0;
}
