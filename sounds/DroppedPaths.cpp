/*
 * Works on raw UTF-8 bytes to turn dropped text into absolute paths, and to cut a file name to a
 * byte limit. Path and name both pass the same encoding check before a new juce::String is built
 * from them. The list version runs the single one on each entry and keeps the results that are not
 * empty.
 */
#include "sounds/DroppedPaths.h"

#include <cstring>
#include <string>
#include <vector>

namespace pn
{
namespace
{
bool isUtf8 (const char* bytes, size_t numBytes)
{
    return juce::CharPointer_UTF8::isValidString (bytes, (int) numBytes);
}
} // namespace

juce::String droppedPath (const juce::String& path)
{
    // Bytes, not characters: the text may come from a drop unchecked, and the framework's
    // character walk reads past a string that ends inside a sequence.
    const char* s = path.toRawUTF8();
    const size_t length = std::strlen (s);
    // The length is tested before the encoding, so the cast to int in isUtf8 cannot overflow here.
    // 4095 bytes pass, 4096 do not.
    if (length == 0 || length >= (size_t) maxPathBytes || s[0] != '/' || ! isUtf8 (s, length))
        return {};

    std::string out;
    out.reserve (length);
    std::vector<size_t> segmentStarts; // where each kept segment's "/" stands in out
    for (size_t i = 0; i < length;)
    {
        while (i < length && s[i] == '/')
            ++i;
        size_t end = i;
        while (end < length && s[end] != '/')
            ++end;
        const size_t n = end - i;
        if (n == 2 && s[i] == '.' && s[i + 1] == '.')
        {
            if (! segmentStarts.empty())
            {
                // Cutting at the stored offset takes the segment's "/" too: for "/a/b/../c", out
                // shrinks from "/a/b" to its first 2 bytes, then "/c" gives "/a/c".
                out.resize (segmentStarts.back());
                segmentStarts.pop_back();
            }
        }
        else if (n > 0 && ! (n == 1 && s[i] == '.'))
        {
            segmentStarts.push_back (out.size());
            out += '/';
            out.append (s + i, n);
        }
        i = end;
    }
    if (out.empty())
        out = "/";
    return juce::String::fromUTF8 (out.data(), (int) out.size());
}

juce::StringArray droppedPaths (const juce::StringArray& paths)
{
    juce::StringArray kept;
    for (const auto& p : paths)
        if (const auto path = droppedPath (p); path.isNotEmpty())
            kept.add (path);
    return kept;
}

juce::String droppedFileName (const juce::String& path, int maxBytes)
{
    const char* s = path.toRawUTF8();
    const size_t length = std::strlen (s);
    if (! isUtf8 (s, length))
        return {};
    const char* slash = std::strrchr (s, '/');
    const char* name = slash != nullptr ? slash + 1 : s;
    auto n = (size_t) (s + length - name);
    if (n > (size_t) std::max (0, maxBytes))
    {
        n = (size_t) std::max (0, maxBytes);
        // name[n] is the first byte dropped. If it continues a character, the cut moves back to
        // that character's start: a two-byte character with a limit of 1 gives an empty name.
        while (n > 0 && (name[n] & 0xc0) == 0x80) // never inside a sequence
            --n;
    }
    return juce::String::fromUTF8 (name, (int) n);
}
} // namespace pn
