#include "ui/editor/DroppedText.h"

#include "sounds/DroppedPaths.h"

#include <cstring>

namespace pn
{
namespace
{
// No path is longer than this, even fully percent-encoded; longer lines are not looked at.
constexpr size_t maxLineBytes = 3 * (size_t) maxPathBytes;

int hexValue (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decodes a URI path as UTF-8. The framework's URL::removeEscapeChars also turns
// '+' into a blank and lets malformed escapes through, which would rename files here.
// Returns an empty string for a malformed escape, an encoded NUL or bytes that are not UTF-8.
juce::String percentDecoded (const juce::String& encoded)
{
    const char* s = encoded.toRawUTF8();
    const auto length = std::strlen (s);
    juce::MemoryBlock bytes;
    bytes.ensureSize (length);
    size_t n = 0;
    auto* out = static_cast<char*> (bytes.getData());

    for (size_t i = 0; i < length; ++i)
    {
        char c = s[i];
        if (c == '%')
        {
            const int hi = i + 2 < length ? hexValue (s[i + 1]) : -1;
            const int lo = hi >= 0 ? hexValue (s[i + 2]) : -1;
            if (lo < 0 || (hi == 0 && lo == 0))
                return {};
            c = (char) (hi * 16 + lo);
            i += 2;
        }
        out[n++] = c;
    }

    if (! juce::CharPointer_UTF8::isValidString (out, (int) n))
        return {};
    return juce::String::fromUTF8 (out, (int) n);
}

// The local path a "file://" URI names, or an empty string when it names none: the host
// must be empty or "localhost".
juce::String pathOfFileUri (const juce::String& uri)
{
    const auto rest = uri.substring (7); // after "file://"
    const int slash = rest.indexOfChar ('/');
    if (slash < 0)
        return {};
    const auto host = rest.substring (0, slash);
    if (host.isNotEmpty() && ! host.equalsIgnoreCase ("localhost"))
        return {};
    return percentDecoded (rest.substring (slash));
}

// The absolute path one line names, or an empty string.
juce::String pathOfLine (juce::String line)
{
    line = line.trim();
    if (line.isEmpty() || line[0] == '#')
        return {};

    if (line.length() >= 2 && (line[0] == '"' || line[0] == '\'') && line.getLastCharacter() == line[0])
        line = line.substring (1, line.length() - 1);

    if (line.startsWithIgnoreCase ("file://"))
        line = pathOfFileUri (line);

    // Only a path from the root: a relative path would be read against whatever the
    // working folder happens to be, and "~" against the home folder.
    return droppedPath (line);
}

// Walks the first lines of the text by their bytes; stops early when `first` is set and one is
// found. The text comes from the drop unchecked: a line that is not well-formed UTF-8 names
// nothing, and no framework string is made of it (its character walk would read past the end).
juce::StringArray scan (const juce::String& text, bool first)
{
    juce::StringArray found;
    const char* s = text.toRawUTF8();
    const char* const end = s + std::strlen (s);
    for (int lines = 0; lines < maxDroppedTextLines && s < end; ++lines)
    {
        const auto* newline = static_cast<const char*> (std::memchr (s, '\n', (size_t) (end - s)));
        const char* const lineEnd = newline != nullptr ? newline : end;
        const auto length = (size_t) (lineEnd - s);
        if (length <= maxLineBytes && juce::CharPointer_UTF8::isValidString (s, (int) length))
        {
            // One stat per candidate, the only file-system work done here.
            const auto path = pathOfLine (juce::String::fromUTF8 (s, (int) length));
            if (path.isNotEmpty() && juce::File (path).exists())
            {
                found.add (path);
                if (first)
                    break;
            }
        }
        s = newline != nullptr ? newline + 1 : end;
    }
    return found;
}
} // namespace

juce::StringArray filesNamedInDroppedText (const juce::String& text)
{
    return scan (text, false);
}

bool droppedTextNamesAFile (const juce::String& text)
{
    return ! scan (text, true).isEmpty();
}
} // namespace pn
