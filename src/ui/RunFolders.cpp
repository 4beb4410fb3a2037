#include "ui/RunFolders.h"

#include "output/OutputFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view RunPrefix = "run-";
constexpr std::string_view RunTemplate = "run-XXXXXX";

std::filesystem::path ProgramFolderIn(const std::filesystem::path& temp)
{
    return temp / ("generace-dat-" + std::to_string(geteuid()));
}

[[noreturn]] void Fail(int error, const std::filesystem::path& folder)
{
    throw OutputError(std::strerror(error), folder);
}

// An open descriptor of the folder, closed on every way out.
class FolderHandle
{
public:
    explicit FolderHandle(int descriptor) : m_descriptor(descriptor) {}
    ~FolderHandle()
    {
        if (m_descriptor >= 0)
            close(m_descriptor);
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    int Descriptor() const { return m_descriptor; }

private:
    int m_descriptor;
};

// Why the program's folder cannot be used, or nothing when it can. The checks are made on an open descriptor, so
// that what is checked is what is used: never through a link, a folder only, this user's only, then owner-only.
std::string ProgramFolderProblem(const std::filesystem::path& folder)
{
    FolderHandle handle(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (handle.Descriptor() < 0) {
        const int error = errno;
        struct stat link;
        if (error == ELOOP || (lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode)))
            return "Is a symbolic link, not the program's own folder";
        return std::strerror(error);
    }
    struct stat status;
    if (fstat(handle.Descriptor(), &status) != 0)
        return std::strerror(errno);
    if (status.st_uid != geteuid())
        return "Belongs to another user, not the program's own folder";
    if ((status.st_mode & 07777) != S_IRWXU && fchmod(handle.Descriptor(), S_IRWXU) != 0)
        return std::strerror(errno);
    return {};
}

bool IsRunFolderName(std::string_view name)
{
    return name.size() == RunTemplate.size() && name.substr(0, RunPrefix.size()) == RunPrefix;
}

} // namespace

std::filesystem::path TemporaryFolder()
{
    const char* temp = std::getenv("TMPDIR");
    return temp != nullptr && *temp != '\0' ? std::filesystem::path(temp) : std::filesystem::path("/tmp");
}

std::filesystem::path ProgramFolder(const std::filesystem::path& temp)
{
    // A temporary folder that does not exist must be named as such; nothing may land somewhere else instead.
    struct stat status;
    if (stat(temp.c_str(), &status) != 0)
        Fail(errno, temp);
    if (!S_ISDIR(status.st_mode))
        Fail(ENOTDIR, temp);
    const std::filesystem::path folder = ProgramFolderIn(temp);
    if (mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST)
        Fail(errno, folder);
    if (const std::string problem = ProgramFolderProblem(folder); !problem.empty())
        throw OutputError(problem, folder);
    return folder;
}

std::filesystem::path MakeRunFolder(const std::filesystem::path& temp)
{
    const std::filesystem::path folder = ProgramFolder(temp);
    std::string name = (folder / RunTemplate).string();
    if (mkdtemp(name.data()) == nullptr)
        Fail(errno, folder);
    return name;
}

void RemoveOldRunFolders(const std::filesystem::path& temp, std::chrono::system_clock::time_point now,
                         std::chrono::hours maxAge)
{
    // A folder that is missing or not ours to clear is left alone: a run names the problem when it needs it.
    const std::filesystem::path folder = ProgramFolderIn(temp);
    if (!ProgramFolderProblem(folder).empty())
        return;
    std::error_code error;
    std::vector<std::filesystem::path> old;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (!IsRunFolderName(entry->path().filename().string()))
            continue;
        struct stat status;
        if (lstat(entry->path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid())
            continue;
        const auto changed = std::chrono::system_clock::from_time_t(status.st_mtim.tv_sec) +
                             std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                 std::chrono::nanoseconds(status.st_mtim.tv_nsec));
        if (now - changed >= maxAge)
            old.push_back(entry->path());
    }
    for (const auto& run : old)
        std::filesystem::remove_all(run, error);
}
