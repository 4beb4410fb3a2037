#include "lists/TableBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file mapped whole and read ahead in one call: a table of megabytes read into fresh memory would take a page
// fault for every 4 KB, and a valid run's tables would cost more to read than their persons to make.
class MappedBytes final : public TableBytes
{
public:
    MappedBytes(void* map, std::size_t size) : m_map(map), m_size(size)
    {
        m_view = std::string_view(static_cast<const char*>(map), size);
    }
    ~MappedBytes() override { ::munmap(m_map, m_size); }

private:
    void* m_map;
    std::size_t m_size;
};

} // namespace

std::shared_ptr<const TableBytes> TableBytes::Read(const std::filesystem::path& file)
{
    int fd;
    do {
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        struct stat status = {};
        void* map = MAP_FAILED;
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
            map =
                ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        ::close(fd);
        if (map != MAP_FAILED)
            return std::make_shared<MappedBytes>(map, static_cast<std::size_t>(status.st_size));
    }
    // An empty file, a device, or one that cannot be mapped: read as the lists are, which names any error.
    return ReadWhole(file);
}
