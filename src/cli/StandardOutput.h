#pragma once
// Standard output for the command line's reports and help, with every write checked: a full disk, a closed
// descriptor or a broken pipe must fail the command instead of losing its output without a word.

#include <array>
#include <ostream>
#include <streambuf>

// Gives /dev/null, opened for reading only, to each of the descriptors 0, 1 and 2 that is closed. No file the program
// opens can then take the place of standard output or standard error (and receive what is meant for them), while a
// write to such a descriptor still fails, as it would on the closed one.
void HoldStandardDescriptors();

// An ostream onto a file descriptor through a buffer of its own. The first failed write stops all later writing and
// is kept, so that its cause can be told.
class CheckedOutput final : public std::ostream
{
public:
    // name stands for the descriptor in messages ("standard output").
    CheckedOutput(int fd, const char* name);
    // Writes what is still buffered, as far as it can; Finish is the checked way.
    ~CheckedOutput() override;
    CheckedOutput(const CheckedOutput&) = delete;
    CheckedOutput& operator=(const CheckedOutput&) = delete;

    // Writes what is buffered and closes the descriptor, where some file systems report a failed write only.
    // Throws OutputError with the system's text, naming the output, when any write or the close failed.
    void Finish();

private:
    class Buffer final : public std::streambuf
    {
    public:
        explicit Buffer(int fd);
        // Writes the buffered bytes; false (with the cause kept in Error) once any write has failed.
        bool Drain();
        int Error() const { return m_error; }

    protected:
        int_type overflow(int_type c) override;
        int sync() override;

    private:
        int m_fd;
        int m_error = 0;
        std::array<char, 64 * 1024> m_bytes;
    };

    Buffer m_buffer;
    int m_fd;
    const char* m_name;
    bool m_closed = false;
};
