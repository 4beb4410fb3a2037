#pragma once
// One DEFLATE stream (the compression of a zip entry) made of pieces that libdeflate compresses one at a time.
// libdeflate compresses whole buffers only, each into a stream of its own that ends with a final block; a zip entry
// needs a single stream. So every piece but the last has its final block turned into an ordinary one and is closed
// with an empty stored block, which ends it on a byte boundary: the next piece's bytes then simply follow, as they
// would after zlib's sync flush.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct libdeflate_compressor;

class DeflateStream
{
public:
    // level: libdeflate's compression level, 0 to 12. Throws std::bad_alloc when libdeflate gets no memory.
    explicit DeflateStream(int level);
    ~DeflateStream();
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    // Compresses piece and appends its bytes to out. The pieces given one after another, the last one with last
    // set, make one stream; any piece may be empty. Throws std::logic_error should libdeflate's output not read as
    // DEFLATE, which would be a fault of this code or of the library, never of the data.
    void Compress(std::string_view piece, bool last, std::vector<char>& out);

private:
    libdeflate_compressor* m_compressor;
    std::vector<uint8_t> m_packed;
};

// Where a DEFLATE stream's final block begins and where the stream ends, in bits from the start of data (bit 0 is
// the lowest bit of the first byte). data must be followed by FinderPadding readable bytes (their values do not
// matter), so that whole words can be fetched near the end. Throws std::logic_error when the bytes are not a DEFLATE
// stream, or end before its final block does.
inline constexpr std::size_t FinderPadding = 32;
struct FinalBlock
{
    uint64_t Begin = 0;
    uint64_t End = 0;
};
FinalBlock FindFinalBlock(const uint8_t* data, std::size_t size);
