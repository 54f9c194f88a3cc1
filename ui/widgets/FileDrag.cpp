/*
 * Encodes file paths as URIs and hands them to the framework's external drag.
 */
#include "ui/widgets/FileDrag.h"

namespace pn
{
juce::String fileDragUri (const juce::String& path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    juce::MemoryOutputStream out;
    out << "file://";
    for (const char* s = path.toRawUTF8(); *s != 0; ++s)
    {
        // Unsigned, because a byte above 127 could otherwise be negative and c >> 4 would index
        // before the table. The two UTF-8 bytes of é, C3 and A9, become %C3%A9.
        const auto c = (unsigned char) *s;
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
                           || c == '_' || c == '~' || c == '/';
        if (plain)
        {
            out.writeByte ((char) c);
        }
        else
        {
            out.writeByte ('%');
            out.writeByte (hex[c >> 4]);
            out.writeByte (hex[c & 15]);
        }
    }
    return out.toString();
}

bool startFileDrag (const juce::StringArray& paths, juce::Component& source, std::function<void()> onEnd)
{
    juce::StringArray uris;
    for (const auto& path : paths)
        uris.add (fileDragUri (path));
    // The false says that the files may not be moved by the target, only copied.
    return juce::DragAndDropContainer::performExternalDragDropOfFiles (uris, false, &source, std::move (onEnd));
}
} // namespace pn
