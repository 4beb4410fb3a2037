#pragma once
// A person's short texts, written anew for every person into the buffers they kept from the person before.

#include <cstddef>
#include <string>

// out resized to size, its buffer kept where the size does not change, for the caller to write the text's bytes
// into where they stay. Bytes written one by one into a buffer of the caller's and then copied at once are read back
// wider than they were written, and the processor cannot take such a read from the writes still pending: it waits
// until they reach its cache.
inline char* ShortTextRoom(std::string& out, std::size_t size)
{
    if (out.size() != size)
        out.resize(size);
    return out.data();
}
