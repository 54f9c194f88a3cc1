#include "ui/editor/DroppedText.h"

namespace pn
{
namespace
{
// No path is longer than this, even fully percent-encoded; longer lines are not looked at.
constexpr int maxLineLength = 3 * 4096;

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
    if (! line.startsWithChar ('/'))
        return {};
    return line;
}

// Walks the first lines of the text; stops early when `first` is set and one is found.
// Walks by character pointer: indexing a framework string by characters counts from its start.
juce::StringArray scan (const juce::String& text, bool first)
{
    juce::StringArray found;
    auto p = text.getCharPointer();
    for (int lines = 0; lines < maxDroppedTextLines && ! p.isEmpty(); ++lines)
    {
        const auto lineStart = p;
        int length = 0;
        while (! p.isEmpty() && *p != '\n')
        {
            ++p;
            ++length;
        }

        if (length <= maxLineLength)
        {
            const auto path = pathOfLine (juce::String (lineStart, p));
            if (path.isNotEmpty() && juce::File (path).exists())
            {
                found.add (juce::File (path).getFullPathName());
                if (first)
                    break;
            }
        }

        if (! p.isEmpty())
            ++p;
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
