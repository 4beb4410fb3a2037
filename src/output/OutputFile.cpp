#include "output/OutputFile.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace {
// Enough attempts to step over the leftovers of many killed runs; exclusive creation makes each attempt safe.
constexpr int MaxAttempts = 10000;

std::filesystem::path FolderOf(const std::filesystem::path& target)
{
    auto folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}
} // namespace

StagedFile::StagedFile(std::filesystem::path target) : m_target(std::move(target))
{
    if (m_target.filename().empty())
        throw OutputError("Not a file name", m_target);
    const auto folder = FolderOf(m_target);
    const auto base = "." + m_target.filename().string() + ".";
    for (int n = 1; n <= MaxAttempts; ++n) {
        auto candidate = folder / (base + std::to_string(n) + ".tmp");
        errno = 0;
        // "x": fail instead of opening a file that another run is writing.
        if (std::FILE* f = std::fopen(candidate.string().c_str(), "wbx")) {
            m_stream = f;
            m_temp = std::move(candidate);
            return;
        }
        if (errno != EEXIST)
            Fail(errno);
    }
    Fail(EEXIST);
}

StagedFile::~StagedFile()
{
    if (m_stream)
        std::fclose(m_stream);
    if (m_owned && !m_temp.empty()) {
        std::error_code ignored;
        std::filesystem::remove(m_temp, ignored);
    }
}

void StagedFile::Write(const char* data, std::size_t size)
{
    errno = 0;
    if (std::fwrite(data, 1, size, m_stream) != size)
        Fail(errno);
}

void StagedFile::Close()
{
    if (!m_stream)
        return;
    errno = 0;
    bool failed = std::fflush(m_stream) != 0;
    int error = errno;
    failed = std::fclose(m_stream) != 0 || failed;
    if (error == 0)
        error = errno;
    m_stream = nullptr;
    if (failed)
        Fail(error);
}

void StagedFile::Commit()
{
    Close();
    std::error_code error;
    std::filesystem::rename(m_temp, m_target, error);
    if (error)
        throw OutputError(error.message(), m_target);
    m_owned = false;
}

void StagedFile::Release()
{
    m_owned = false;
}

void StagedFile::Fail(int error) const
{
    throw OutputError(error != 0 ? std::strerror(error) : "Write error", m_target);
}
