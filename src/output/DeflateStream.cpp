#include "output/DeflateStream.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {
constexpr int MaxCodeLength = 15;
constexpr int LitlenPrimaryBits = 10;
constexpr int DistancePrimaryBits = 8;
constexpr int PrecodePrimaryBits = 7;
constexpr int EndOfBlockSymbol = 256;
constexpr int FirstLengthSymbol = 257;

// What a decoded code stands for. Only the bits a symbol takes matter for finding the end of a block, so literals,
// distances and the precode's lengths share one kind. The end-of-block code and codes that a valid stream never holds
// (0 bits) share the kind that leaves the loop.
enum class Kind : uint32_t
{
    Plain,
    Length,
    Stop,
    Subtable,
};

// An entry: the bits its symbol takes (code and extra bits), its kind, and a symbol value or, for a code longer than
// the primary bits, where its subtable begins. A code that a valid stream never holds stops the loop with 0 bits.
constexpr uint32_t Invalid = static_cast<uint32_t>(Kind::Stop) << 8;

constexpr uint32_t MakeEntry(uint32_t bits, Kind kind, uint32_t value)
{
    return bits | static_cast<uint32_t>(kind) << 8 | value << 16;
}
constexpr uint32_t EntryBits(uint32_t entry)
{
    return entry & 0xFF;
}
constexpr Kind EntryKind(uint32_t entry)
{
    return static_cast<Kind>(entry >> 8 & 3);
}
constexpr uint32_t EntryValue(uint32_t entry)
{
    return entry >> 16;
}

// Extra bits after each length symbol from 257 on; 286 and 287 do not occur.
constexpr std::array<uint8_t, 29> LengthExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                     2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

[[noreturn]] void NotDeflate()
{
    throw std::logic_error("The compressed data is not a DEFLATE stream");
}

// The stream's bits, lowest first, through a 64-bit window topped up a word at a time. It reads up to 16 bytes past
// the stream's end before a check can stop it, which the padding behind the data allows.
class BitReader
{
public:
    BitReader(const uint8_t* data, std::size_t size) : m_data(data), m_next(data), m_guard(data + size + 8) {}

    // At least 56 bits in the window. Its bits above those counted are the stream's next ones too, so that the
    // next load, which puts the same bits there, keeps them.
    void Fill()
    {
        uint64_t word;
        std::memcpy(&word, m_next, sizeof word);
        if constexpr (std::endian::native == std::endian::big)
            word = __builtin_bswap64(word);
        m_window |= word << m_count;
        m_next += (63 - m_count) / 8;
        m_count |= 56;
    }
    // Whether the reader has gone so far past the end that the stream cannot be whole.
    bool Overrun() const { return m_next > m_guard; }
    uint64_t Window() const { return m_window; }
    void Drop(uint32_t bits)
    {
        m_window >>= bits;
        m_count -= bits;
    }
    // The next bits (at most 32) as a number.
    uint32_t Take(uint32_t bits)
    {
        Fill();
        const auto value = static_cast<uint32_t>(m_window & ((uint64_t{1} << bits) - 1));
        Drop(bits);
        return value;
    }
    uint64_t Position() const { return static_cast<uint64_t>(m_next - m_data) * 8 - m_count; }
    void MoveTo(uint64_t position)
    {
        m_next = m_data + position / 8;
        m_window = 0;
        m_count = 0;
        Fill();
        Drop(static_cast<uint32_t>(position % 8));
    }

private:
    const uint8_t* m_data;
    const uint8_t* m_next;
    const uint8_t* m_guard;
    uint64_t m_window = 0;
    uint32_t m_count = 0;
};

// A canonical Huffman code as a lookup table on the stream's next bits: a primary table on the first bits and, for
// longer codes, a subtable on the rest, so that building it for every block stays cheap.
class HuffmanTable
{
public:
    // lengths[s]: the code length of symbol s, 0 when it has none. entryOf(s, length) gives the symbol's entry.
    template <typename EntryOf> void Build(const uint8_t* lengths, int count, int primaryBits, EntryOf entryOf)
    {
        std::array<int, MaxCodeLength + 1> perLength{};
        for (int s = 0; s < count; ++s)
            ++perLength[lengths[s]];
        perLength[0] = 0;
        int longest = 0;
        int left = 1;
        for (int length = 1; length <= MaxCodeLength; ++length) {
            left = left * 2 - perLength[length];
            if (left < 0)
                NotDeflate();
            if (perLength[length] > 0)
                longest = length;
        }
        // An incomplete code is allowed (one distance code of one bit is the common case); its missing codes stay 0.
        std::array<uint32_t, MaxCodeLength + 2> next{};
        for (int length = 1; length <= MaxCodeLength; ++length)
            next[length + 1] = (next[length] + static_cast<uint32_t>(perLength[length])) << 1;

        m_primaryBits = std::max(1, std::min(primaryBits, longest));
        m_subtableBits = std::max(0, longest - m_primaryBits);
        const uint32_t primarySize = 1u << m_primaryBits;
        m_entries.assign(primarySize, Invalid);
        for (int s = 0; s < count; ++s) {
            const int length = lengths[s];
            if (length == 0)
                continue;
            const uint32_t code = next[length]++;
            // The stream holds a code's bits from its highest down, so the table is indexed by the reversed code.
            uint32_t reversed = 0;
            for (int i = 0; i < length; ++i)
                reversed |= (code >> i & 1) << (length - 1 - i);
            const uint32_t entry = entryOf(s, length);
            if (length <= m_primaryBits) {
                for (uint32_t i = reversed; i < primarySize; i += 1u << length)
                    m_entries[i] = entry;
                continue;
            }
            const uint32_t prefix = reversed & ((1u << m_primaryBits) - 1);
            if (EntryKind(m_entries[prefix]) != Kind::Subtable) {
                const auto begin = static_cast<uint32_t>(m_entries.size());
                m_entries.resize(m_entries.size() + (std::size_t{1} << m_subtableBits), Invalid);
                m_entries[prefix] = MakeEntry(static_cast<uint32_t>(m_primaryBits), Kind::Subtable, begin);
            }
            const uint32_t begin = EntryValue(m_entries[prefix]);
            const int rest = length - m_primaryBits;
            for (uint32_t i = reversed >> m_primaryBits; i < (1u << m_subtableBits); i += 1u << rest)
                m_entries[begin + i] = entry;
        }
    }

    // The entry of the code at the start of word; its bits count from the code's first bit.
    uint32_t Lookup(uint64_t word) const { return View().Lookup(word); }

    // The table as plain values, which a hot loop keeps in registers.
    struct Reader
    {
        const uint32_t* Entries;
        uint32_t PrimaryBits;
        uint64_t PrimaryMask;
        uint64_t SubtableMask;

        uint32_t Lookup(uint64_t word) const
        {
            const uint32_t entry = Entries[word & PrimaryMask];
            if (EntryKind(entry) != Kind::Subtable) [[likely]]
                return entry;
            return Entries[EntryValue(entry) + ((word >> PrimaryBits) & SubtableMask)];
        }
    };
    Reader View() const
    {
        return {m_entries.data(), static_cast<uint32_t>(m_primaryBits), (uint64_t{1} << m_primaryBits) - 1,
                (uint64_t{1} << m_subtableBits) - 1};
    }

private:
    int m_primaryBits = 1;
    int m_subtableBits = 0;
    std::vector<uint32_t> m_entries;
};

uint32_t LitlenEntry(int symbol, int length)
{
    const auto bits = static_cast<uint32_t>(length);
    if (symbol < EndOfBlockSymbol)
        return MakeEntry(bits, Kind::Plain, 0);
    if (symbol == EndOfBlockSymbol)
        return MakeEntry(bits, Kind::Stop, 0);
    if (symbol - FirstLengthSymbol >= static_cast<int>(LengthExtraBits.size()))
        return Invalid;
    return MakeEntry(bits + LengthExtraBits[static_cast<std::size_t>(symbol - FirstLengthSymbol)], Kind::Length, 0);
}

uint32_t DistanceEntry(int symbol, int length)
{
    if (symbol >= 30)
        return Invalid;
    const int extra = symbol < 4 ? 0 : symbol / 2 - 1;
    return MakeEntry(static_cast<uint32_t>(length + extra), Kind::Plain, 0);
}

struct BlockCodes
{
    HuffmanTable Litlen;
    HuffmanTable Distance;
};

const BlockCodes& FixedCodes()
{
    static const BlockCodes codes = [] {
        BlockCodes fixed;
        std::array<uint8_t, 288> litlen{};
        std::fill(litlen.begin(), litlen.begin() + 144, 8);
        std::fill(litlen.begin() + 144, litlen.begin() + 256, 9);
        std::fill(litlen.begin() + 256, litlen.begin() + 280, 7);
        std::fill(litlen.begin() + 280, litlen.end(), 8);
        std::array<uint8_t, 32> distance{};
        distance.fill(5);
        fixed.Litlen.Build(litlen.data(), static_cast<int>(litlen.size()), LitlenPrimaryBits, LitlenEntry);
        fixed.Distance.Build(distance.data(), static_cast<int>(distance.size()), DistancePrimaryBits, DistanceEntry);
        return fixed;
    }();
    return codes;
}

// Reads the code lengths of a dynamic block, which come next, and builds its codes.
void ReadDynamicCodes(BitReader& bits, BlockCodes& codes, HuffmanTable& precode)
{
    constexpr std::array<uint8_t, 19> PrecodeOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    const int litlenCount = static_cast<int>(bits.Take(5)) + 257;
    const int distanceCount = static_cast<int>(bits.Take(5)) + 1;
    const int precodeCount = static_cast<int>(bits.Take(4)) + 4;
    std::array<uint8_t, 19> precodeLengths{};
    for (int i = 0; i < precodeCount; ++i)
        precodeLengths[PrecodeOrder[static_cast<std::size_t>(i)]] = static_cast<uint8_t>(bits.Take(3));
    precode.Build(precodeLengths.data(), static_cast<int>(precodeLengths.size()), PrecodePrimaryBits,
                  [](int symbol, int length) {
                      return MakeEntry(static_cast<uint32_t>(length), Kind::Plain, static_cast<uint32_t>(symbol));
                  });

    std::array<uint8_t, 288 + 32> lengths{};
    const int total = litlenCount + distanceCount;
    for (int i = 0; i < total;) {
        if (bits.Overrun())
            NotDeflate();
        bits.Fill();
        const uint32_t entry = precode.Lookup(bits.Window());
        if (EntryBits(entry) == 0)
            NotDeflate();
        bits.Drop(EntryBits(entry));
        const uint32_t symbol = EntryValue(entry);
        if (symbol < 16) {
            lengths[static_cast<std::size_t>(i++)] = static_cast<uint8_t>(symbol);
            continue;
        }
        uint8_t value = 0;
        int repeat = 0;
        if (symbol == 16) {
            if (i == 0)
                NotDeflate();
            value = lengths[static_cast<std::size_t>(i - 1)];
            repeat = 3 + static_cast<int>(bits.Take(2));
        } else if (symbol == 17) {
            repeat = 3 + static_cast<int>(bits.Take(3));
        } else {
            repeat = 11 + static_cast<int>(bits.Take(7));
        }
        if (i + repeat > total)
            NotDeflate();
        std::fill_n(lengths.begin() + i, repeat, value);
        i += repeat;
    }
    if (lengths[EndOfBlockSymbol] == 0)
        NotDeflate();
    codes.Litlen.Build(lengths.data(), litlenCount, LitlenPrimaryBits, LitlenEntry);
    codes.Distance.Build(lengths.data() + litlenCount, distanceCount, DistancePrimaryBits, DistanceEntry);
}

// Follows the codes of a Huffman block up to its end-of-block code. Only the bits each symbol takes are worked out:
// no byte of the data is produced.
void SkipCodes(BitReader& bits, const BlockCodes& codes)
{
    // Plain copies, kept in registers: through the references every store to the reader might change a table.
    const HuffmanTable::Reader litlen = codes.Litlen.View();
    const HuffmanTable::Reader distance = codes.Distance.View();
    BitReader reader = bits;
    uint32_t badDistance = 0;
    for (;;) {
        if (reader.Overrun())
            NotDeflate();
        // 56 bits hold the longest symbol with a distance: 15 + 5 bits of length, 15 + 13 of distance.
        reader.Fill();
        const uint32_t entry = litlen.Lookup(reader.Window());
        reader.Drop(EntryBits(entry));
        if (EntryKind(entry) == Kind::Length) {
            const uint32_t after = distance.Lookup(reader.Window());
            reader.Drop(EntryBits(after));
            badDistance |= static_cast<uint32_t>(EntryBits(after) == 0);
            continue;
        }
        if (EntryKind(entry) == Kind::Stop) [[unlikely]] {
            if (EntryBits(entry) == 0 || badDistance != 0)
                NotDeflate();
            bits = reader;
            return;
        }
    }
}
} // namespace

FinalBlock FindFinalBlock(const uint8_t* data, std::size_t size)
{
    const uint64_t limit = uint64_t{size} * 8;
    BitReader bits(data, size);
    BlockCodes dynamic;
    HuffmanTable precode;
    for (;;) {
        const uint64_t begin = bits.Position();
        if (begin + 3 > limit)
            NotDeflate();
        const bool final = bits.Take(1) != 0;
        const uint32_t type = bits.Take(2);
        if (type == 0) {
            // Stored: from the next byte boundary, LEN, its complement, and LEN bytes as they are.
            const uint64_t aligned = (bits.Position() + 7) / 8 * 8;
            if (aligned + 32 > limit)
                NotDeflate();
            bits.MoveTo(aligned);
            const uint32_t length = bits.Take(16);
            if ((length ^ bits.Take(16)) != 0xFFFF)
                NotDeflate();
            if (aligned + 32 + uint64_t{length} * 8 > limit)
                NotDeflate();
            bits.MoveTo(aligned + 32 + uint64_t{length} * 8);
        } else if (type == 1) {
            SkipCodes(bits, FixedCodes());
        } else if (type == 2) {
            ReadDynamicCodes(bits, dynamic, precode);
            SkipCodes(bits, dynamic);
        } else {
            NotDeflate();
        }
        if (bits.Position() > limit)
            NotDeflate();
        if (final)
            return {begin, bits.Position()};
    }
}

DeflateStream::DeflateStream(int level) : m_compressor(libdeflate_alloc_compressor(level))
{
    if (!m_compressor)
        throw std::bad_alloc();
}

DeflateStream::~DeflateStream()
{
    libdeflate_free_compressor(m_compressor);
}

void DeflateStream::Compress(std::string_view piece, bool last, std::vector<char>& out)
{
    // Room for the bound, and then for the empty stored block (at most 6 bytes) or the finder's reads past the end.
    const std::size_t bound = libdeflate_deflate_compress_bound(m_compressor, piece.size());
    if (m_packed.size() < bound + FinderPadding)
        m_packed.resize(bound + FinderPadding);
    std::size_t size = libdeflate_deflate_compress(m_compressor, piece.data(), piece.size(), m_packed.data(), bound);
    if (size == 0)
        throw std::logic_error("The compressed data outgrew its bound");
    if (!last) {
        std::fill_n(m_packed.begin() + static_cast<std::ptrdiff_t>(size), FinderPadding, 0);
        const FinalBlock block = FindFinalBlock(m_packed.data(), size);
        if ((block.End + 7) / 8 != size)
            throw std::logic_error("The compressed data goes on after its final block");
        m_packed[block.Begin / 8] &= static_cast<uint8_t>(~(1u << (block.Begin % 8)));
        // The empty stored block: three zero bits of header, zeros up to the byte boundary, LEN 0, NLEN 0xFFFF.
        // Whatever libdeflate padded the last byte with is replaced.
        const uint64_t end = block.End;
        if (end % 8 != 0)
            m_packed[end / 8] &= static_cast<uint8_t>((1u << (end % 8)) - 1);
        const std::size_t aligned = static_cast<std::size_t>((end + 3 + 7) / 8);
        std::fill(m_packed.begin() + static_cast<std::ptrdiff_t>(size),
                  m_packed.begin() + static_cast<std::ptrdiff_t>(aligned), 0);
        const uint8_t empty[] = {0x00, 0x00, 0xFF, 0xFF};
        std::copy(std::begin(empty), std::end(empty), m_packed.begin() + static_cast<std::ptrdiff_t>(aligned));
        size = aligned + sizeof empty;
    }
    out.insert(out.end(), m_packed.begin(), m_packed.begin() + static_cast<std::ptrdiff_t>(size));
}
