#pragma once
// The seven reference tables the person generator draws from, and their loader.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A text of at most N characters; longer text is cut to its first N when stored.
template <std::size_t N>
class BoundedText
{
public:
    void Assign(std::string_view text)
    {
        m_length = static_cast<unsigned char>(text.size() < N ? text.size() : N);
        for (std::size_t i = 0; i < m_length; ++i)
            m_chars[i] = text[i];
    }
    std::string_view View() const { return {m_chars, m_length}; }
    bool Empty() const { return m_length == 0; }
    static constexpr std::size_t Capacity = N;

private:
    char m_chars[N] = {};
    unsigned char m_length = 0;
};

// A list file that cannot be opened or read. what() is the user's text ("File not found"); File() names the file.
// A path's UTF-8 bytes, for a message: Windows' narrow form is its code page, which lacks most Czech letters.
inline std::string PathText(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

class ListFileError : public std::runtime_error
{
public:
    ListFileError(const std::string& message, std::filesystem::path file)
        : std::runtime_error(message), m_file(std::move(file))
    {
    }
    const std::filesystem::path& File() const { return m_file; }

private:
    std::filesystem::path m_file;
};

// What the loader made of one line; check-lists reports these to a user editing the files.
enum class LineOutcome
{
    Stored,        // became an entry as it stands
    Cut,           // became an entry, cut to the table's capacity of characters
    EmptyLine,     // skipped: nothing on the line
    NotACode,      // skipped: postal line whose code is not a number
    OverCapacity,  // skipped: the table was already full
};

// What a list file's bytes look like, for a user who saved it in another encoding than code page 1250.
enum class TextEncoding
{
    CodePage1250, // nothing suggests otherwise
    Utf8,         // a UTF-8 byte-order mark, or UTF-8 multi-byte sequences and no byte that UTF-8 forbids
    Utf16,        // a UTF-16 byte-order mark, or NUL bytes at every other position (the high bytes of ASCII)
};

struct LineReport
{
    std::string_view FileName;  // UTF-8 file name, as in ListFileNames
    int64_t LineNumber = 0;     // from 1
    LineOutcome Outcome = LineOutcome::Stored;
    // What the line's text holds that gives odd cells; the text is kept as it stands all the same.
    bool ControlCharacter = false; // a byte below 0x20 (CR, LF and Ctrl+Z are taken by the line rules, tab is not)
    bool UndefinedByte = false;    // one of the five bytes to which code page 1250 gives no character
    // What the file's bytes read so far, up to this line's end, look like.
    TextEncoding LooksLike = TextEncoding::CodePage1250;
};

class TRefLists
{
public:
    static constexpr int32_t FirstNameCapacity = 1000;
    static constexpr int32_t SurnameCapacity = 30000;
    static constexpr int32_t PostalCapacity = 30000;
    static constexpr int32_t StreetCapacity = 30000;
    static constexpr int32_t TitleCapacity = 100;

    TRefLists();

    // Reads the seven list files from folder (the working folder when empty) in their fixed order.
    // Throws ListFileError; tables read before the failing file keep their entries, later ones stay empty.
    // The optional observer hears about every line read.
    void LoadRefLists(const std::filesystem::path& folder = {},
                      const std::function<void(const LineReport&)>& observer = {});
    // The same, each file from the first of folders that holds it. A file that none holds throws ListFileError
    // naming the file and every folder looked in (the working folder by its full path).
    void LoadRefLists(const std::vector<std::filesystem::path>& folders,
                      const std::function<void(const LineReport&)>& observer = {});
    // Every table empty and every counter 0, as after construction.
    void Clear();

    // Entry i (from 1); when it is empty, entry 1. Index 0 or outside the table gives the empty text.
    // The views stay valid as long as this object lives and is not loaded again.
    std::string_view FemaleFirstNameAt(int32_t i) const;
    std::string_view MaleFirstNameAt(int32_t i) const;
    std::string_view FemaleSurnameAt(int32_t i) const;
    std::string_view MaleSurnameAt(int32_t i) const;
    std::string_view MunicipalityAt(int32_t i) const;
    std::string_view StreetAt(int32_t i) const;
    // The empty text when i > TitleCount; otherwise entry i, with no fallback.
    std::string_view TitleAt(int32_t i) const;
    // Entry i as stored; 0 outside the table.
    int32_t PostalCodeAt(int32_t i) const;

    int32_t FemaleFirstNameCount = 0;
    int32_t MaleFirstNameCount = 0;
    int32_t FemaleSurnameCount = 0;
    int32_t MaleSurnameCount = 0;
    int32_t PostalCount = 0;
    int32_t StreetCount = 0;
    int32_t TitleCount = 0;

    // Tables indexed from 1: element 0 is unused and stays empty.
    std::vector<BoundedText<20>> FemaleFirstNames;
    std::vector<BoundedText<20>> MaleFirstNames;
    std::vector<BoundedText<20>> FemaleSurnames;
    std::vector<BoundedText<20>> MaleSurnames;
    std::vector<int32_t> PostalCodes;
    std::vector<BoundedText<25>> Municipalities;
    std::vector<BoundedText<25>> Streets;
    std::vector<BoundedText<20>> Titles;
};

// A whole file's bytes, read as the lists are; throws ListFileError with the loader's text for the system's error.
std::string ReadListFileBytes(const std::filesystem::path& file);

// A whole file's bytes, read as the lists are; throws ListFileError with the loader's text for the system's error.
std::string ReadListFileBytes(const std::filesystem::path& file);

// The seven file names (UTF-8) in load order.
inline constexpr std::string_view ListFileNames[] = {
    "příjmení ženy.csv", "jméno muži.csv", "jméno ženy.csv", "příjmení muži.csv", "psc.csv", "ulice.csv", "titul.csv",
};
