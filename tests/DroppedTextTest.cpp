/*
 * Passes dropped text to filesNamedInDroppedText and droppedTextNamesAFile and checks which paths
 * come back. A line counts only if its path exists, so each test works on a DropFolder of real
 * files that is deleted when the test ends. Two tests also move the process into that folder, so
 * that a relative name wrongly accepted would find a file, and move it back before the folder
 * goes.
 */
#include "ui/editor/DroppedText.h"

#include "tests/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// A folder with a few files whose names need quoting or encoding.
struct DropFolder
{
    DropFolder()
    {
        // A name not yet taken keeps leftovers of an earlier run out of the results.
        dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("dropped-text", "", false);
        dir.createDirectory();
        // The literal is split after \x9c because a hex escape takes every hex digit that follows,
        // and the "be" of "ber" would be read as part of it.
        for (auto* name : { "kick.wav", "my snare.wav", "a+b.wav",
                            "\xc3\x9c"
                            "ber hat.wav" })
            dir.getChildFile (juce::String::fromUTF8 (name)).replaceWithText ("x");
        dir.getChildFile ("loops").createDirectory();
    }
    ~DropFolder() { dir.deleteRecursively(); }

    // Goes through fromUTF8 because juce::String's plain char* constructor is meant for ASCII, and
    // one of the names is not.
    juce::String path (const char* name) const { return dir.getChildFile (juce::String::fromUTF8 (name)).getFullPathName(); }

    juce::String uri (const char* name, const char* host = "") const { return testing_helpers::fileUri (path (name), host); }

    juce::File dir;
};
} // namespace

TEST (DroppedText, LinesThatNameFiles)
{
    DropFolder f;
    const auto uber = "\xc3\x9c"
                      "ber hat.wav";

    struct Case
    {
        const char* what;
        juce::String text;
        std::vector<juce::String> expected;
    };
    // Many of the refused lines would find a real file if read leniently: without its stray "%" or
    // its unmatched quote the path is that of kick.wav, and a decoded %00 would end a C string
    // right after "kick.wav". In the comment case kick.wav is named twice, so its place after the
    // snare shows that the line starting with "#" was not used.
    const Case cases[] = {
        { "plain path", f.path ("kick.wav"), { f.path ("kick.wav") } },
        { "folder", f.path ("loops"), { f.path ("loops") } },
        { "double-quoted", "\"" + f.path ("my snare.wav") + "\"", { f.path ("my snare.wav") } },
        { "single-quoted with a trailing blank, as a terminal drops it",
          "'" + f.path ("my snare.wav") + "' ",
          { f.path ("my snare.wav") } },
        { "uri-list with CR LF, a comment, %20 and UTF-8",
          "# dragged from the file manager\r\n" + f.uri ("my snare.wav") + "\r\n" + f.uri (uber) + "\r\n",
          { f.path ("my snare.wav"), f.path (uber) } },
        { "localhost form", f.uri ("kick.wav", "localhost"), { f.path ("kick.wav") } },
        { "scheme and host in capitals", "FILE://LOCALHOST" + f.path ("kick.wav"), { f.path ("kick.wav") } },
        { "'+' in a URI stays a plus", "file://" + f.path ("a+b.wav"), { f.path ("a+b.wav") } },
        { "quoted URI", "\"" + f.uri ("kick.wav") + "\"", { f.path ("kick.wav") } },
        { "comments and blank lines skipped, order kept",
          "#" + f.path ("kick.wav") + "\n\n   \n" + f.path ("my snare.wav") + "\n" + f.path ("kick.wav"),
          { f.path ("my snare.wav"), f.path ("kick.wav") } },
        { "missing file", f.path ("missing.wav"), {} },
        { "missing next to an existing one", f.path ("missing.wav") + "\n" + f.path ("kick.wav"), { f.path ("kick.wav") } },
        { "other scheme", "http://example.com" + f.path ("kick.wav"), {} },
        { "file URI on another host", "file://studio" + f.path ("kick.wav"), {} },
        { "file URI without a path", "file://localhost", {} },
        { "relative path", "kick.wav", {} },
        { "relative path with dot", "./kick.wav", {} },
        { "home-relative path", "~/kick.wav", {} },
        { "malformed escape", "file://" + f.path ("kick%2.wav"), {} },
        { "escape at the end", "file://" + f.path ("kick.wav%"), {} },
        { "encoded NUL", "file://" + f.path ("kick.wav%00.txt"), {} },
        { "encoded bytes that are not UTF-8", "file://" + f.path ("%FFber hat.wav"), {} },
        { "unmatched quote", "\"" + f.path ("kick.wav"), {} },
        { "empty text", "", {} },
    };

    // Relative names would resolve against the working folder: make them resolvable there.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    f.dir.setAsCurrentWorkingDirectory();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto found = pn::filesNamedInDroppedText (c.text);
        EXPECT_EQ (std::vector<juce::String> (found.begin(), found.end()), c.expected);
        // The yes-or-no answer must agree with the list: true exactly when at least one file is
        // found.
        EXPECT_EQ (pn::droppedTextNamesAFile (c.text), ! c.expected.empty());
    }

    // Must come before f is destroyed, or the process would be left in a deleted folder. The loop
    // uses EXPECT, not ASSERT, so a failed case still gets here.
    previous.setAsCurrentWorkingDirectory();
}

TEST (DroppedText, OnlyTheFirstLinesAreRead)
{
    DropFolder f;
    const auto kick = f.path ("kick.wav");
    const auto missing = f.path ("missing.wav");

    // The result ends in a line break, so a path appended to it stands on a line of its own.
    auto lines = [] (const juce::String& line, int count) {
        juce::StringArray text;
        for (int i = 0; i < count; ++i)
            text.add (line);
        return text.joinIntoString ("\n") + "\n";
    };

    // The same file on every line is listed once per line, not merged, so the count shows where
    // reading stops.
    EXPECT_EQ (pn::filesNamedInDroppedText (lines (kick, 10000)).size(), pn::maxDroppedTextLines);

    // Here kick.wav is on line number maxDroppedTextLines, the last one read.
    const auto lastRead = lines (missing, pn::maxDroppedTextLines - 1) + kick;
    EXPECT_EQ (pn::filesNamedInDroppedText (lastRead).size(), 1);
    EXPECT_TRUE (pn::droppedTextNamesAFile (lastRead));

    const auto beyond = lines (missing, 9999) + kick;
    EXPECT_TRUE (pn::filesNamedInDroppedText (beyond).isEmpty());
    EXPECT_FALSE (pn::droppedTextNamesAFile (beyond));

    // Blank lines and comments count as lines read.
    EXPECT_FALSE (pn::droppedTextNamesAFile (lines ("#", pn::maxDroppedTextLines) + kick));
}

namespace
{
// Bytes as the X11 drop hands them over: copied as they are, never checked to be UTF-8.
juce::String rawText (const std::string& bytes)
{
    const auto* s = bytes.c_str();
    return juce::String (juce::CharPointer_UTF8 (s), juce::CharPointer_UTF8 (s + bytes.size()));
}
} // namespace

// A line ending inside a UTF-8 sequence names nothing, and nothing reads past the text.
TEST (DroppedText, BytesThatAreNotUtf8NameNothing)
{
    DropFolder f;
    const std::string folder = f.dir.getFullPathName().toStdString();
    // A file whose name is Latin-1 on disk: the drop still names nothing.
    ASSERT_TRUE (juce::File (folder).isDirectory());
    const auto latin1 = folder + "/caf\xe9";
    // fopen takes the name as raw bytes, so the Latin-1 byte reaches the disk unchanged.
    std::FILE* file = std::fopen (latin1.c_str(), "w");
    ASSERT_NE (file, nullptr);
    std::fclose (file);

    // 0xff never occurs in UTF-8, 0xe2 0x82 lacks its third byte, and 0xe9 opens a three-byte
    // sequence that never comes. The last entry is the path of an existing file followed by half
    // of a four-byte character: dropping the broken tail would wrongly find kick.wav.
    for (const std::string& bytes : { std::string ("\xff"), std::string ("\xe2\x82"), std::string ("caf\xe9"), latin1,
                                      std::string ("/tmp/a\xff\n"), folder + "/kick.wav\xf0\x9f" })
    {
        // Shown as hex because the bytes are not printable text.
        SCOPED_TRACE (juce::String::toHexString (bytes.data(), (int) bytes.size()));
        EXPECT_TRUE (pn::filesNamedInDroppedText (rawText (bytes)).isEmpty());
        EXPECT_FALSE (pn::droppedTextNamesAFile (rawText (bytes)));
    }

    // Only the line that is not UTF-8 is passed over.
    const auto mixed = rawText ("/tmp/a\xff\n" + folder + "/kick.wav\n");
    EXPECT_EQ (pn::filesNamedInDroppedText (mixed), juce::StringArray (f.path ("kick.wav")));
    std::remove (latin1.c_str());
}

// "." and ".." resolve against the root, never against the working or home folder.
TEST (DroppedText, DotSegmentsStayUnderTheRoot)
{
    DropFolder f;
    // This file is bait: if the leading ".." were dropped and the rest joined to the working
    // folder, "special/kick.wav" would be found. Resolved against the root it is
    // /special/kick.wav, which is expected not to exist.
    f.dir.getChildFile ("special").createDirectory();
    f.dir.getChildFile ("special/kick.wav").replaceWithText ("x");
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto homeKick = home.getChildFile ("kick.wav");
    homeKick.replaceWithText ("x");
    const auto previous = juce::File::getCurrentWorkingDirectory();
    f.dir.setAsCurrentWorkingDirectory();

    EXPECT_TRUE (pn::filesNamedInDroppedText ("/../special/kick.wav").isEmpty());
    // Cleaning gives /~/kick.wav, where "~" is an ordinary folder name under the root and not the
    // home folder.
    EXPECT_TRUE (pn::filesNamedInDroppedText ("/../~/kick.wav").isEmpty());
    // %7E decodes to "~", so the URI form leads to the same path as the line above.
    EXPECT_TRUE (pn::filesNamedInDroppedText ("file:///../%7E/kick.wav").isEmpty());
    // Both dots vanish and leave the root itself, which counts because folders are accepted.
    EXPECT_EQ (pn::filesNamedInDroppedText ("/./."), juce::StringArray ("/"));
    EXPECT_EQ (pn::filesNamedInDroppedText (f.path ("special") + "/../kick.wav"), juce::StringArray (f.path ("kick.wav")));

    previous.setAsCurrentWorkingDirectory();
    homeKick.deleteFile();
}

// Runs of "/" and "/." cost one pass: collapsed within the path bound, refused beyond it.
TEST (DroppedText, LongRunsOfSeparators)
{
    DropFolder f;
    const auto kick = f.path ("kick.wav");
    // Collapsed, this would be "/", an existing folder, so a false answer shows that the length
    // was refused first.
    const auto slashes = juce::String::repeatedString ("/", 12288);
    EXPECT_FALSE (pn::droppedTextNamesAFile (slashes));
    EXPECT_TRUE (pn::filesNamedInDroppedText (juce::String::repeatedString (slashes + "\n", pn::maxDroppedTextLines)).isEmpty());

    EXPECT_EQ (pn::filesNamedInDroppedText (juce::String::repeatedString ("/", 3000) + kick), juce::StringArray (kick));
    EXPECT_EQ (pn::filesNamedInDroppedText (juce::String::repeatedString ("/.", 1500) + kick), juce::StringArray (kick));
    // The bound applies to the text before it is collapsed: 2100 pairs are 4200 bytes, over
    // Linux's PATH_MAX of 4096, while the 1500 pairs above take 3000 and leave room for the path.
    EXPECT_TRUE (pn::filesNamedInDroppedText (juce::String::repeatedString ("/.", 2100) + kick).isEmpty());
}
