#pragma once
// Files that reach their requested path only when complete: written under a private name beside the target,
// renamed onto it at the end, removed when anything fails on the way.

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

// A writer's failure. what() is the user's text ("No such file or directory"); File() names the requested path.
class OutputError : public std::runtime_error
{
public:
    OutputError(const std::string& message, std::filesystem::path file)
        : std::runtime_error(message), m_file(std::move(file))
    {
    }
    const std::filesystem::path& File() const { return m_file; }

private:
    std::filesystem::path m_file;
};

// A new file beside target under a private name (".persons.csv.1.tmp"), created exclusively so that it never
// clobbers anything. Commit renames it onto target, replacing what was there; otherwise the destructor removes it.
// Every failure throws OutputError naming target.
class StagedFile
{
public:
    explicit StagedFile(std::filesystem::path target);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    const std::filesystem::path& Target() const { return m_target; }
    const std::filesystem::path& TempPath() const { return m_temp; }
    // Open for binary writing until Close; null after it.
    std::FILE* Stream() const { return m_stream; }
    // Writes all of data or throws.
    void Write(const char* data, std::size_t size);
    // Flushes and closes the stream; a full disk often shows only here.
    void Close();
    // Closes if still open and renames the file onto the target.
    void Commit();
    // Forgets the file without removing it: it now belongs to someone else.
    void Release();

private:
    [[noreturn]] void Fail(int error) const;

    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    std::FILE* m_stream = nullptr;
    bool m_owned = true;
};
