/*
 * Checks the zip container from outside and at its limits. Checksums joined from two pieces are
 * compared with one taken over the whole text, a package built in memory is unpacked by a separate
 * Python reader, and headers that disagree with their data must throw. The second test leans on
 * the first: its part is compressed in two pieces, so its header carries a combined checksum that
 * the reader's output then bears out.
 */
#include "output/ZipPackage.h"

#include "output/DeflateStream.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <random>
#include <stdexcept>

namespace {
// The standard fixes the output of mt19937 for a seed, so a failing case fails again with the same
// bytes.
std::string RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

uint32_t Crc(std::string_view bytes)
{
    return libdeflate_crc32(0, bytes.data(), bytes.size());
}
} // namespace

TEST(CombineCrc32, GivesTheChecksumOfTheJoinedBytes)
{
    struct Case
    {
        const char* name;
        std::string a;
        std::string b;
    };
    const Case cases[] = {
        {"both empty", "", ""},
        {"first empty", "", "abc"},
        {"second empty", "abc", ""},
        {"one byte each", "a", "b"},
        {"long first", RandomBytes(1 << 20, 1), "xyz"},
        // Lengths of every bit pattern up to 2^20 + 1 exercise each power of the shift.
        {"long second", "xyz", RandomBytes((1 << 20) + 1, 2)},
        {"odd lengths", RandomBytes(12345, 3), RandomBytes(54321, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the second text's length is passed, as the first checksum has to be advanced by
        // that many bytes: 1 for "a" and "b", 0 when the second is empty.
        EXPECT_EQ(CombineCrc32(Crc(c.a), Crc(c.b), c.b.size()), Crc(c.a + c.b));
    }
}

TEST(ZipPackage, AnIndependentReaderGetsEveryPartBack)
{
    TempFolder folder;
    std::string bytes;
    // The package hands its output to this callback piece by piece, so bytes is declared first and
    // outlives it.
    ZipPackage package([&bytes](std::string_view more) { bytes += more; });
    package.AddPart("empty.xml", "");
    package.AddPart("dir/text.xml", "<a>Nov\xC3\xA1k</a>");
    // A part compressed elsewhere in two pieces, given in three writes.
    const std::string first = RandomBytes(100000, 5);
    const std::string second(200000, 'x');
    std::vector<char> packed;
    // One stream takes both pieces, and only the last call passes true. The packed size in the
    // header below is that of both together.
    DeflateStream deflate(1);
    deflate.Compress(first, false, packed);
    deflate.Compress(second, true, packed);
    package.BeginPacked("dir/packed.bin", {CombineCrc32(Crc(first), Crc(second), second.size()),
                                           first.size() + second.size(), packed.size()});
    package.WritePacked({packed.data(), 10});
    package.WritePacked({packed.data() + 10, packed.size() - 20});
    package.WritePacked({packed.data() + packed.size() - 10, 10});
    package.Finish();
    WriteBytes(folder / "package.zip", bytes);

    const auto listed = RunCommand(std::string(GD_PYTHON) + " " + GD_UNPACK_XLSX + " '" +
                                   (folder / "package.zip").string() + "' '" + (folder / "parts").string() + "'");
    ASSERT_EQ(listed.Status, 0);
    EXPECT_EQ(listed.Out, "empty.xml\ndir/text.xml\ndir/packed.bin\n");
    EXPECT_EQ(ReadBytes(folder / "parts" / "empty.xml"), "");
    EXPECT_EQ(ReadBytes(folder / "parts" / "dir" / "text.xml"), "<a>Nov\xC3\xA1k</a>");
    // Compared inside EXPECT_TRUE so that a failure doesn't print 300000 bytes.
    EXPECT_TRUE(ReadBytes(folder / "parts" / "dir" / "packed.bin") == first + second);
}

TEST(ZipPackage, RefusesDataThatDisagreesWithItsHeader)
{
    struct Case
    {
        const char* name;
        // In order: checksum, unpacked size, packed size. With {0, 10, 5}, writing 4 bytes is one
        // short and 6 one over.
        ZipPackage::Packed packed;
        std::size_t written;
        const char* message;
    };
    // 4294967296, one more than a 32-bit size field can hold.
    constexpr uint64_t Huge = uint64_t{1} << 32;
    const Case cases[] = {
        {"fewer bytes than said", {0, 10, 5}, 4, "A part's data is not as long as its header says"},
        {"more bytes than said", {0, 10, 5}, 6, "A part's data is longer than its header says"},
        {"text past 4 GB", {0, Huge, 5}, 0, "A zip package without ZIP64 holds at most 4 GB"},
        {"data past 4 GB", {0, 10, Huge}, 0, "A zip package without ZIP64 holds at most 4 GB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZipPackage package([](std::string_view) {});
        try {
            package.BeginPacked("part", c.packed);
            package.WritePacked(std::string(c.written, 'x'));
            package.Finish();
            ADD_FAILURE() << "no error";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}
