// The Windows form of OutputFile: the same private folder beside the target and the same rename at the end.
// Windows has no device nodes or FIFOs among ordinary paths and no POSIX signals, so there is nothing to write
// straight through and nothing for a handler to remove.

#include "output/OutputFile.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

namespace {
constexpr int MaxAttempts = 100;
// Shared by the whole program: each OutputFile constructor clears it and a successful PlaceFile
// sets it.
bool g_placed = false;

[[noreturn]] void Fail(int error, const std::filesystem::path& target)
{
    throw OutputError(error != 0 ? std::strerror(error) : "Write error", target);
}

int CreateExclusive(const std::filesystem::path& file, const std::filesystem::path& target)
{
    // _O_EXCL makes the open fail on a name that exists already, _O_BINARY keeps newline bytes as
    // they are, and _O_NOINHERIT keeps child processes from holding the file open.
    const int descriptor =
        _wopen(file.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (descriptor < 0)
        Fail(errno, target);
    return descriptor;
}
} // namespace

OutputFile::OutputFile(std::filesystem::path target, bool streamed) : m_target(std::move(target))
{
    g_placed = false;
    std::error_code error;
    if (std::filesystem::is_directory(m_target, error))
        Fail(EISDIR, m_target);
    if (!m_target.has_filename())
        throw OutputError("Not a file name", m_target);
    // A bare name has no parent path, so "." stands in. Staying beside the target lets the final
    // rename stay on one volume.
    const auto folder = m_target.has_parent_path() ? m_target.parent_path() : std::filesystem::path(".");
    std::random_device seed;
    std::mt19937 random(seed());
    // create_directory returns false with no error when the folder exists already, and then
    // another number is tried. A real error ends the loop at once.
    for (int attempt = 0; attempt < MaxAttempts && m_folder.empty(); ++attempt) {
        const auto candidate = folder / (".gd-" + std::to_string(random() % 1000000));
        if (std::filesystem::create_directory(candidate, error))
            m_folder = candidate;
        else if (error)
            Fail(error.value(), m_target);
    }
    if (m_folder.empty())
        Fail(EEXIST, m_target);
    if (streamed) {
        // The destructor doesn't run for an object whose constructor throws, so the folder has to
        // be removed here.
        try {
            m_stream = m_folder / "o";
            m_descriptor = CreateExclusive(m_stream, m_target);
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
    // The file is closed first because Windows won't delete it while this descriptor is open.
    if (m_descriptor >= 0)
        _close(m_descriptor);
    m_descriptor = -1;
    if (!m_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}

std::filesystem::path OutputFile::NewFile(const char* name) const
{
    auto file = m_folder / name;
    _close(CreateExclusive(file, m_target));
    return file;
}

void OutputFile::Write(const char* data, std::size_t size)
{
    if (m_descriptor < 0)
        throw OutputError("The output is closed", m_target);
    while (size > 0) {
        // _write takes an unsigned count but returns an int, so a chunk of at most 1 GiB fits
        // both. 3 GiB go out in at least three calls.
        const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
        const int written = _write(m_descriptor, data, chunk);
        if (written < 0)
            Fail(errno, m_target);
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void OutputFile::Commit()
{
    if (m_descriptor < 0)
        throw OutputError("The output is closed", m_target);
    const int descriptor = m_descriptor;
    // Cleared before closing, so that Discard won't close the same descriptor again if _close
    // fails and Fail throws.
    m_descriptor = -1;
    if (_close(descriptor) != 0)
        Fail(errno, m_target);
    PlaceFile(m_stream, m_target);
}

void PlaceFile(const std::filesystem::path& file, const std::filesystem::path& target)
{
    std::error_code error;
    // Replaces a file that already stands at the target.
    std::filesystem::rename(file, target, error);
    if (error)
        throw OutputError(error.message(), target);
    g_placed = true;
}

std::thread StartWorkerThread(std::function<void()> work)
{
    return std::thread(std::move(work));
}

void RemoveStagedOutput() noexcept {}

bool OutputPlaced() noexcept
{
    return g_placed;
}
