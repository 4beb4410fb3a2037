#pragma once
// A person's short texts, written anew for every person into the buffers they kept from the person before.

#include <cstring>
#include <string>
#include <string_view>

// text into out without the string's own assign, which costs several times the copying of a few bytes; out's
// buffer stays where its size does not change.
inline void AssignShortText(std::string& out, std::string_view text)
{
    if (out.size() != text.size())
        out.resize(text.size());
    std::memcpy(out.data(), text.data(), text.size());
}
