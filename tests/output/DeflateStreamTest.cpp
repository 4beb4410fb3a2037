#include "output/DeflateStream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
// What zlib, an inflater independent of the compressor, makes of a raw DEFLATE stream; it must end exactly where
// the bytes do.
std::string Inflate(const std::vector<char>& packed, std::size_t expectedSize)
{
    std::string text(expectedSize + 16, '\0');
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, -MAX_WBITS), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(text.data());
    stream.avail_out = static_cast<uInt>(text.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END) << (stream.msg ? stream.msg : "");
    EXPECT_EQ(stream.avail_in, 0u) << "bytes after the stream's end";
    text.resize(stream.total_out);
    inflateEnd(&stream);
    return text;
}

std::string RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Rows of a sheet: repetitive markup with varying digits and names, as the xlsx writer compresses them.
std::string SheetLikeText(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    const char* names[] = {"Nov\xE1k", "Dvo\xF8\xE1kov\xE1",
                           "\x8A"
                           "ime\xE8"
                           "ek",
                           "Proch\xE1zka"};
    std::string text;
    for (int row = 1; text.size() < size; ++row) {
        text += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\"><v>" +
                std::to_string(random() % 100000) + "</v></c><c r=\"B" + std::to_string(row) +
                "\" t=\"inlineStr\"><is><t>" + names[random() % 4] + "</t></is></c></row>";
    }
    text.resize(size);
    return text;
}
} // namespace

TEST(DeflateStream, PiecesMakeOneStreamOfTheWholeText)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> pieces;
    };
    const std::string sheet = SheetLikeText(3 << 20, 1);
    const Case cases[] = {
        {"one empty piece", {""}},
        {"empty pieces around text", {"", "abc", "", "", "def", ""}},
        // At most 55 bytes libdeflate stores as they are, in a stored final block.
        {"tiny pieces", {"a", std::string(55, 'b'), std::string(56, 'c'), "d"}},
        // Incompressible bytes go into stored blocks of at most 65535 bytes, several in one piece.
        {"random bytes", {RandomBytes(200000, 2), RandomBytes(70000, 3), RandomBytes(10, 4)}},
        {"text then random bytes in one piece", {sheet.substr(0, 100000) + RandomBytes(100000, 5), "end"}},
        // Large pieces take many dynamic blocks, with codes longer than a table's first level.
        {"sheet rows in unequal pieces",
         {sheet.substr(0, 1 << 20), sheet.substr(1 << 20, 12345), sheet.substr((1 << 20) + 12345)}},
        {"the same short text again and again", std::vector<std::string>(50, "<c r=\"A1\"><v>1</v></c>")},
    };
    for (int level : {0, 1, 6, 12}) {
        DeflateStream deflate(level);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", level " << level);
            std::vector<char> packed;
            std::string whole;
            for (std::size_t i = 0; i < c.pieces.size(); ++i) {
                deflate.Compress(c.pieces[i], i + 1 == c.pieces.size(), packed);
                whole += c.pieces[i];
            }
            EXPECT_TRUE(Inflate(packed, whole.size()) == whole);
        }
    }
}

TEST(FindFinalBlock, FindsWhereTheFinalBlockBeginsAndTheStreamEnds)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> stream;
        FinalBlock expected;
    };
    const Case cases[] = {
        // BFINAL, fixed codes, and the 7-bit end-of-block code.
        {"empty fixed block", {0x03, 0x00}, {0, 10}},
        {"stored block of three bytes", {0x01, 0x03, 0x00, 0xFC, 0xFF, 'a', 'b', 'c'}, {0, 64}},
        {"after an empty stored block", {0x00, 0x00, 0x00, 0xFF, 0xFF, 0x03, 0x00}, {40, 50}},
        // A fixed block with the literal 'a' (code 00110000 + 0x61), 18 bits, then a final empty fixed block.
        {"after a fixed block with a literal", {0x4A, 0x04, 0x0C, 0x00}, {18, 28}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto padded = c.stream;
        padded.resize(c.stream.size() + FinderPadding);
        const FinalBlock found = FindFinalBlock(padded.data(), c.stream.size());
        EXPECT_EQ(found.Begin, c.expected.Begin);
        EXPECT_EQ(found.End, c.expected.End);
    }
}

TEST(FindFinalBlock, RefusesWhatIsNotAWholeStream)
{
    std::vector<char> whole;
    DeflateStream(6).Compress(SheetLikeText(100000, 7), true, whole);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> stream;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"reserved block type", {0x07, 0x00}},
        {"stored length without its complement", {0x01, 0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c'}},
        {"stored block longer than the data", {0x01, 0x03, 0x00, 0xFC, 0xFF, 'a'}},
        {"no final block", {0x00, 0x00, 0x00, 0xFF, 0xFF}},
        {"dynamic block cut short", {whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto padded = c.stream;
        padded.resize(c.stream.size() + FinderPadding);
        EXPECT_THROW(FindFinalBlock(padded.data(), c.stream.size()), std::logic_error);
    }
}
