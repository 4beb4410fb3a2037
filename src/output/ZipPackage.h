#pragma once
// The zip container of an xlsx workbook, written front to back in one pass: every part compressed (DEFLATE), with
// its local header right before it and the central directory at the end, in the plain layout that libxlsxwriter
// writes and Excel reads (no data descriptors, no extra fields, no ZIP64).

#include "output/DeflateStream.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// CRC-32 of the bytes a then b, from the CRC-32 of a, the CRC-32 of b and the length of b.
uint32_t CombineCrc32(uint32_t crcA, uint32_t crcB, uint64_t lengthB);

class ZipPackage
{
public:
    // Every byte goes to write, in order; write throws on failure, and so does the package then.
    explicit ZipPackage(std::function<void(std::string_view bytes)> write);

    // A part compressed here from its whole text.
    void AddPart(std::string_view name, std::string_view text);

    // What a part compressed elsewhere holds: the CRC-32 and length of its text and the length of its DEFLATE
    // stream, which then follows through WritePacked, all of it before the next part or Finish.
    struct Packed
    {
        uint32_t Crc = 0;
        uint64_t Size = 0;
        uint64_t PackedSize = 0;
    };
    void BeginPacked(std::string_view name, const Packed& packed);
    void WritePacked(std::string_view bytes);

    // Writes the central directory; the package is then complete.
    void Finish();

    // The most a part, or the whole package, may hold without ZIP64.
    static constexpr uint64_t MaxSize = 0xFFFFFFFF;

private:
    struct Entry
    {
        std::string Name;
        Packed Data;
        uint64_t Offset = 0;
    };
    void Write(std::string_view bytes);
    void WriteHeader(const Entry& entry, bool central);
    void EndPacked() const;

    std::function<void(std::string_view)> m_write;
    std::vector<Entry> m_entries;
    uint64_t m_offset = 0;
    uint64_t m_packedEnd = 0; // where the data of the last part ends
    DeflateStream m_deflate{1};
    std::vector<char> m_packed;
};
