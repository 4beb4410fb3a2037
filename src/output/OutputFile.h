#pragma once
// Files that reach their requested path only when complete. A regular file (or a path where nothing is yet) is
// written in a private folder beside it and renamed onto it at the end; anything else that exists there (a device,
// a FIFO, a terminal, an open descriptor such as /dev/fd/3) takes the bytes straight through, as the user asked.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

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

// The output of one run on its way to target, checked when made: a folder, a folder that is missing or cannot be
// written, or a name too long are refused here, before anything is generated. For a regular target a private folder
// (only the owner may enter it, short unpredictable name) is made beside the file it stands for, a symbolic link
// being followed so that the link stays and the file it names is replaced. A special target gets a private folder
// (in the system's temporary folder) only when the output is not streamed, for a writer that needs a seekable file.
// Whatever is staged goes when the object goes, and also by RemoveStagedOutput from a signal handler.
// Every failure throws OutputError naming target.
class OutputFile
{
public:
    OutputFile(std::filesystem::path target, bool streamed);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::filesystem::path& Target() const { return m_target; }
    // The private folder; empty when there is none.
    const std::filesystem::path& Folder() const { return m_folder; }

    // A new empty file in the folder, created exclusively and readable by the owner only, for a writer that opens
    // its output by name. name is short, so that a long target name still fits.
    std::filesystem::path NewFile(const char* name) const;

    // Streamed output (constructed with streamed): the bytes go to a new owner-only file in the folder, or straight to a special target.
    void Write(const char* data, std::size_t size);
    // Ends streamed output: closes the file, checking that every byte reached the disk, and puts it at target.
    void Commit();

private:
    void Discard() noexcept;

    std::filesystem::path m_target;
    std::filesystem::path m_folder;
    std::filesystem::path m_stream; // the streamed output's file in m_folder
    int m_descriptor = -1;
    int m_slot = -1; // where m_folder is registered for the signal handler
};

// Puts a finished file, built in an OutputFile's folder, at target: renamed onto a regular target (keeping the
// permission bits of the file it replaces), copied into a special one. Throws OutputError naming target.
void PlaceFile(const std::filesystem::path& file, const std::filesystem::path& target);

// Starts a writer's helper thread. SIGHUP, SIGINT and SIGTERM never reach it, so that their handler runs on a thread
// that holds them while a finished file is being put at its target.
std::thread StartWorkerThread(std::function<void()> work);

// For a handler of SIGHUP, SIGINT or SIGTERM that then ends the process: removes every private folder that a live
// OutputFile holds, with async-signal-safe calls only.
void RemoveStagedOutput() noexcept;
// Whether the last output has been put at its target: from then on an interruption has nothing left to undo, and the
// run may as well finish.
bool OutputPlaced() noexcept;
