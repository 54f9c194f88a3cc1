/*
 * Checks, on strings alone, how dropped paths are cleaned and how a file name is taken from one
 * for a message. A path that is refused comes back as an empty string, and a list leaves it out.
 */
#include "sounds/DroppedPaths.h"

#include <gtest/gtest.h>

TEST (DroppedPaths, CleanedAgainstTheRoot)
{
    // One slash and maxPathBytes - 2 letters make maxPathBytes - 1 bytes, the longest path let
    // through.
    const auto longest = "/" + juce::String::repeatedString ("a", pn::maxPathBytes - 2);
    const struct
    {
        juce::String in, out;
    } cases[] = {
        { "/a//b///c/", "/a/b/c" },
        { "/a/./b/.", "/a/b" },
        { "/../special/kick.wav", "/special/kick.wav" },
        { "/./.", "/" },
        { "/../~/kick.wav", "/~/kick.wav" },
        { "/a/b/../../../..", "/" },
        { "/a/../b/..c/d.", "/b/..c/d." },
        { "//", "/" },
        { longest, longest },
        { longest + "a", "" }, // PATH_MAX bytes with its zero
        { "/" + juce::String::repeatedString ("/.", 2000), "/" },
        { "relative/kick.wav", "" },
        { "./kick.wav", "" },
        { "~/kick.wav", "" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pn::droppedPath (c.in), c.out) << c.in.substring (0, 40);

    const juce::StringArray dropped { "/x/../kick.wav", "kick.wav", "/" + juce::String::repeatedString ("x", 200000) };
    EXPECT_EQ (pn::droppedPaths (dropped), juce::StringArray ("/kick.wav"));
}

TEST (DroppedPaths, FileNameForAMessage)
{
    const auto bytes = std::string ("/tmp/caf\xe9");
    const auto latin1 =
        juce::String (juce::CharPointer_UTF8 (bytes.c_str()), juce::CharPointer_UTF8 (bytes.c_str() + bytes.size()));
    EXPECT_EQ (pn::droppedFileName (latin1), "");
    EXPECT_EQ (pn::droppedFileName ("relative/kick.wav"), "kick.wav");
    EXPECT_EQ (pn::droppedFileName ("kick.wav"), "kick.wav");
    // One character of four UTF-8 bytes, so "ab" and the drum take 2 + 4 = 6 bytes: a limit of 5
    // drops the drum whole instead of cutting it, and 6 keeps it.
    const auto drum = juce::String::charToString (0x1f941);
    EXPECT_EQ (pn::droppedFileName ("/x/ab" + drum, 5), "ab");
    EXPECT_EQ (pn::droppedFileName ("/x/ab" + drum, 6), "ab" + drum);
}
