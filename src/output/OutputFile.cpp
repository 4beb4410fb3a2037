#include "output/OutputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {
// Short, so that a target name of the longest length the folder allows still works beside it.
constexpr const char* FolderPattern = ".gd-XXXXXX";
constexpr const char* StreamName = "o";
// The kernel's own limit on links followed in one lookup.
constexpr int MaxLinks = 40;
constexpr std::size_t CopyChunk = std::size_t{1} << 20;

[[noreturn]] void Fail(int error, const std::filesystem::path& target)
{
    throw OutputError(error != 0 ? std::strerror(error) : "Write error", target);
}

// The private folders of live outputs, where a signal handler can read them: fixed buffers, changed only while the
// signals are held. More than one run at a time is not expected; a few slots keep a test's nested outputs safe.
struct StagedSlot
{
    char Path[PATH_MAX];
    volatile std::sig_atomic_t Used;
};
StagedSlot g_staged[4];
volatile std::sig_atomic_t g_placed = 0;

// Holds SIGHUP, SIGINT and SIGTERM while the registry and the disk disagree, so that a handler never meets a folder
// made but not yet registered, nor counts as staged a file that has already replaced the target.
class SignalsHeld
{
public:
    SignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, SIGHUP);
        sigaddset(&held, SIGINT);
        sigaddset(&held, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &held, &m_previous);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_previous;
};

// Empties and removes a private folder with system calls only: it holds files, never folders.
void RemoveFolder(const char* path) noexcept
{
    const int folder = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0) {
        alignas(8) char entries[4096];
        for (;;) {
            const ssize_t size = getdents64(folder, entries, sizeof entries);
            if (size <= 0)
                break;
            for (ssize_t at = 0; at < size;) {
                const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
                const char* name = entry->d_name;
                if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
                    unlinkat(folder, name, 0);
                at += entry->d_reclen;
            }
        }
        close(folder);
    }
    rmdir(path);
}

// What a target path stands for once its symbolic links are followed.
struct Examined
{
    bool Special = false;       // it exists and is not a regular file: written straight through
    std::filesystem::path File; // otherwise: the regular file to replace, or where a new one goes
    bool Exists = false;
    struct stat Status = {};
};

// A link inside /proc (/dev/stdout, /dev/fd/3) names an open file of a process rather than a place on a disk.
bool IsProcessLink(const std::filesystem::path& link)
{
    std::error_code error;
    const auto folder = std::filesystem::canonical(link.has_parent_path() ? link.parent_path() : ".", error);
    return !error && folder.string().starts_with("/proc/");
}

Examined Examine(const std::filesystem::path& target)
{
    Examined result;
    std::filesystem::path path = target;
    for (int links = 0; links <= MaxLinks; ++links) {
        if (lstat(path.c_str(), &result.Status) != 0) {
            if (errno != ENOENT)
                Fail(errno, target);
            if (!path.has_filename())
                throw OutputError("Not a file name", target);
            result.File = path;
            return result;
        }
        if (S_ISLNK(result.Status.st_mode)) {
            if (IsProcessLink(path)) {
                // Whatever the descriptor is open on, the user asked for the bytes to go there.
                if (stat(path.c_str(), &result.Status) != 0)
                    Fail(errno, target);
                if (S_ISDIR(result.Status.st_mode))
                    Fail(EISDIR, target);
                result.Special = true;
                return result;
            }
            std::error_code error;
            const auto link = std::filesystem::read_symlink(path, error);
            if (error)
                Fail(error.value(), target);
            path = link.is_absolute() ? link : path.parent_path() / link;
            continue;
        }
        if (S_ISDIR(result.Status.st_mode))
            Fail(EISDIR, target);
        result.Special = !S_ISREG(result.Status.st_mode);
        result.Exists = true;
        result.File = path;
        return result;
    }
    Fail(ELOOP, target);
}

std::filesystem::path FolderOf(const std::filesystem::path& file)
{
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// The mode a new file gets; read from /proc because umask() cannot be read without setting it for every thread.
mode_t NewFileMode()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("Umask:"))
            return static_cast<mode_t>(0666 & ~std::stoul(line.substr(6), nullptr, 8));
    return 0644;
}

// Opens a special target as the shell's ">>" would: appending keeps a log that stdout was redirected to intact, and
// means nothing to a device or a pipe.
int OpenSpecial(const std::filesystem::path& target)
{
    const int descriptor = open(target.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        Fail(errno, target);
    return descriptor;
}

void WriteAll(int descriptor, const char* data, std::size_t size, const std::filesystem::path& target)
{
    while (size > 0) {
        const ssize_t written = write(descriptor, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno, target);
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

// Closes a descriptor written to: some file systems report a failed write only here.
void CloseChecked(int descriptor, const std::filesystem::path& target)
{
    if (close(descriptor) != 0 && errno != EINTR)
        Fail(errno, target);
}

void CopyInto(const std::filesystem::path& file, const std::filesystem::path& target)
{
    const int from = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        Fail(errno, target);
    int to = -1;
    try {
        to = OpenSpecial(target);
        std::vector<char> chunk(CopyChunk);
        for (;;) {
            const ssize_t got = read(from, chunk.data(), chunk.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                Fail(errno, target);
            if (got == 0)
                break;
            WriteAll(to, chunk.data(), static_cast<std::size_t>(got), target);
        }
        close(from);
        const int closing = to;
        to = -1;
        CloseChecked(closing, target);
    } catch (...) {
        close(from);
        if (to >= 0)
            close(to);
        throw;
    }
}
} // namespace

OutputFile::OutputFile(std::filesystem::path target, bool streamed) : m_target(std::move(target))
{
    const Examined examined = Examine(m_target);
    g_placed = 0;
    if (examined.Special && streamed) {
        m_descriptor = OpenSpecial(m_target);
        return;
    }
    std::filesystem::path folder;
    if (examined.Special) {
        std::error_code error;
        folder = std::filesystem::temp_directory_path(error);
        if (error)
            Fail(error.value(), m_target);
    } else {
        folder = FolderOf(examined.File);
        // The rename at the end would fail on a name the folder cannot hold: say so now, not after the run.
        const long nameMax = pathconf(folder.c_str(), _PC_NAME_MAX);
        if (nameMax > 0 && examined.File.filename().string().size() > static_cast<std::size_t>(nameMax))
            Fail(ENAMETOOLONG, m_target);
    }

    const std::string pattern = (folder / FolderPattern).string();
    if (pattern.size() >= PATH_MAX)
        Fail(ENAMETOOLONG, m_target);
    {
        SignalsHeld held;
        auto* free = std::find_if(std::begin(g_staged), std::end(g_staged), [](const StagedSlot& s) { return !s.Used; });
        if (free == std::end(g_staged))
            throw OutputError("Too many outputs at once", m_target);
        std::memcpy(free->Path, pattern.c_str(), pattern.size() + 1);
        if (!mkdtemp(free->Path))
            Fail(errno, m_target);
        free->Used = 1;
        m_slot = static_cast<int>(free - g_staged);
        m_folder = free->Path;
    }
    if (streamed) {
        try {
            m_stream = NewFile(StreamName);
            m_descriptor = open(m_stream.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
            if (m_descriptor < 0)
                Fail(errno, m_target);
        } catch (...) {
            Discard();
            throw;
        }
    }
}

OutputFile::~OutputFile()
{
    Discard();
}

void OutputFile::Discard() noexcept
{
    if (m_descriptor >= 0)
        close(m_descriptor);
    m_descriptor = -1;
    if (m_slot >= 0) {
        SignalsHeld held;
        RemoveFolder(g_staged[m_slot].Path);
        g_staged[m_slot].Used = 0;
    }
    m_slot = -1;
}

std::filesystem::path OutputFile::NewFile(const char* name) const
{
    auto file = m_folder / name;
    const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        Fail(errno, m_target);
    close(descriptor);
    return file;
}

void OutputFile::Write(const char* data, std::size_t size)
{
    if (m_descriptor < 0)
        throw OutputError("The output is closed", m_target);
    WriteAll(m_descriptor, data, size, m_target);
}

void OutputFile::Commit()
{
    if (m_descriptor < 0)
        throw OutputError("The output is closed", m_target);
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    CloseChecked(descriptor, m_target);
    if (m_stream.empty())
        g_placed = 1;
    else
        PlaceFile(m_stream, m_target);
}

void PlaceFile(const std::filesystem::path& file, const std::filesystem::path& target)
{
    const Examined examined = Examine(target);
    if (examined.Special) {
        CopyInto(file, target);
        g_placed = 1;
        return;
    }
    mode_t mode = NewFileMode();
    if (examined.Exists) {
        mode = examined.Status.st_mode & 0777;
        // Keep the owner too where that is allowed (as root); elsewhere the new file is the runner's, as any file a
        // program writes anew is.
        if ((examined.Status.st_uid != geteuid() || examined.Status.st_gid != getegid()) &&
            chown(file.c_str(), examined.Status.st_uid, examined.Status.st_gid) != 0 && errno != EPERM)
            Fail(errno, target);
    }
    if (chmod(file.c_str(), mode) != 0)
        Fail(errno, target);
    SignalsHeld held;
    if (rename(file.c_str(), examined.File.c_str()) != 0)
        Fail(errno, target);
    g_placed = 1;
}

std::thread StartWorkerThread(std::function<void()> work)
{
    // A new thread starts with the signal mask of the thread that makes it.
    SignalsHeld held;
    return std::thread(std::move(work));
}

void RemoveStagedOutput() noexcept
{
    for (auto& slot : g_staged)
        if (slot.Used)
            RemoveFolder(slot.Path);
}

bool OutputPlaced() noexcept
{
    return g_placed != 0;
}
