/*
 * Writes zip entries straight to a byte sink, counting what has gone out so that the offsets for
 * the central directory are known without seeking back. Each local header already holds the
 * checksum and both lengths, so these must be known before the data, which may then come in
 * several pieces. The running offset is held against the promised end before another part or the
 * directory may begin.
 */
#include "output/ZipPackage.h"

#include <libdeflate.h>

#include <array>
#include <stdexcept>

namespace {
// The CRC-32 polynomial, bits reflected as the checksum uses them: bit 31 stands for x^0.
constexpr uint32_t Polynomial = 0xEDB88320;
constexpr uint32_t XToThe0 = 0x80000000;

// a times b modulo the polynomial, both as reflected polynomials.
uint32_t MultiplyModulo(uint32_t a, uint32_t b)
{
    uint32_t product = 0;
    for (uint32_t bit = XToThe0; bit != 0; bit >>= 1) {
        if (a & bit)
            product ^= b;
        // Multiplies b by x for the next bit of a. Reflected, that is a right shift, and a set bit
        // 0 is x^31, whose overflow to x^32 the polynomial reduces.
        b = (b & 1) ? (b >> 1) ^ Polynomial : b >> 1;
    }
    return product;
}

// x^(8n) modulo the polynomial: appending n zero bytes multiplies a CRC by it.
uint32_t ShiftByBytes(uint64_t n)
{
    // x^(2^k) for k = 0 … 66, each the square of the one before.
    static const auto powers = [] {
        std::array<uint32_t, 67> squares{};
        squares[0] = XToThe0 >> 1;
        for (std::size_t k = 1; k < squares.size(); ++k)
            squares[k] = MultiplyModulo(squares[k - 1], squares[k - 1]);
        return squares;
    }();
    uint32_t result = XToThe0;
    // Bit j of n stands for 8 * 2^j zero bits, hence the start at 3: n = 5 gives x^8 times x^32.
    // Bit 63 reaches index 66, the table's last.
    for (std::size_t k = 3; n != 0; n >>= 1, ++k)
        if (n & 1)
            result = MultiplyModulo(powers[k], result);
    return result;
}

// The fixed fields of both headers: made by MS-DOS, version 2.0 needed, no flags, DEFLATE, 1980-01-01 00:00.
constexpr uint16_t VersionNeeded = 20;
constexpr uint16_t MethodDeflate = 8;
constexpr uint16_t Date1980 = 0x0021;
constexpr uint16_t TextFile = 1;

void Put16(std::string& out, uint64_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

void Put32(std::string& out, uint64_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16 & 0xFFFF);
}

[[noreturn]] void TooLarge()
{
    throw std::length_error("A zip package without ZIP64 holds at most 4 GB");
}
} // namespace

uint32_t CombineCrc32(uint32_t crcA, uint32_t crcB, uint64_t lengthB)
{
    // The inversions at the start and end of a CRC-32 cancel out here, so finished checksums go in
    // as they are.
    return MultiplyModulo(ShiftByBytes(lengthB), crcA) ^ crcB;
}

ZipPackage::ZipPackage(std::function<void(std::string_view)> write) : m_write(std::move(write)) {}

void ZipPackage::Write(std::string_view bytes)
{
    m_write(bytes);
    m_offset += bytes.size();
}

void ZipPackage::WriteHeader(const Entry& entry, bool central)
{
    std::string header;
    Put32(header, central ? 0x02014B50 : 0x04034B50);
    if (central)
        Put16(header, 0);
    Put16(header, VersionNeeded);
    Put16(header, 0);
    Put16(header, MethodDeflate);
    Put16(header, 0);
    Put16(header, Date1980);
    Put32(header, entry.Data.Crc);
    Put32(header, entry.Data.PackedSize);
    Put32(header, entry.Data.Size);
    Put16(header, entry.Name.size());
    Put16(header, 0);
    if (central) {
        Put16(header, 0);
        Put16(header, 0);
        Put16(header, TextFile);
        Put32(header, 0);
        Put32(header, entry.Offset);
    }
    header += entry.Name;
    Write(header);
}

// Both offsets start at 0, so this passes before the first part.
void ZipPackage::EndPacked() const
{
    if (m_offset != m_packedEnd)
        throw std::logic_error("A part's data is not as long as its header says");
}

void ZipPackage::BeginPacked(std::string_view name, const Packed& packed)
{
    EndPacked();
    if (packed.Size > MaxSize || packed.PackedSize > MaxSize || m_offset > MaxSize)
        TooLarge();
    // The offset is taken before the header goes out, since the directory must point at the
    // header; the data's end is reckoned afterwards, from where the data starts.
    m_entries.push_back({std::string(name), packed, m_offset});
    WriteHeader(m_entries.back(), false);
    m_packedEnd = m_offset + packed.PackedSize;
}

void ZipPackage::WritePacked(std::string_view bytes)
{
    if (m_offset + bytes.size() > m_packedEnd)
        throw std::logic_error("A part's data is longer than its header says");
    Write(bytes);
}

void ZipPackage::AddPart(std::string_view name, std::string_view text)
{
    m_packed.clear();
    // Compressed whole before anything is written, as the header in front needs the packed length.
    m_deflate.Compress(text, true, m_packed);
    BeginPacked(name, {libdeflate_crc32(0, text.data(), text.size()), text.size(), m_packed.size()});
    WritePacked({m_packed.data(), m_packed.size()});
}

void ZipPackage::Finish()
{
    EndPacked();
    const uint64_t directory = m_offset;
    for (const auto& entry : m_entries)
        WriteHeader(entry, true);
    const uint64_t directorySize = m_offset - directory;
    // The offset is now past the directory, so within the limit both the directory's start and its
    // size fit their 32-bit fields.
    if (m_offset > MaxSize)
        TooLarge();
    std::string end;
    Put32(end, 0x06054B50);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, m_entries.size());
    Put16(end, m_entries.size());
    Put32(end, directorySize);
    Put32(end, directory);
    Put16(end, 0);
    Write(end);
}
