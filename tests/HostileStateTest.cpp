// Hostile state, snapshot and preset texts: each is refused whole in bounded time, and what is
// accepted keeps only what the state format defines.

#include "engine/PindrelProcessor.h"
#include "sounds/PluginState.h"
#include "sounds/Presets.h"

#include <gtest/gtest.h>

using juce::File;
using juce::String;

namespace
{
const String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

juce::MemoryBlock blobOf (const String& text)
{
    juce::MemoryBlock b;
    b.append ("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.getNumBytesAsUTF8() + 1);
    b.append (&length, 4);
    b.append (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    return b;
}

String extendedText (PindrelProcessor& p)
{
    return p.writeState (true).createXml()->toString (juce::XmlElement::TextFormat().singleLine());
}

String savedStateText (PindrelProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return String::fromUTF8 ((const char*) blob.getData() + 8,
                             (int) juce::ByteOrder::littleEndianInt ((const char*) blob.getData() + 4));
}

class HostileState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        p.timerCallback();
        p.pattern.steps[0][0].velocity = 5;
        p.pattern.bars = 4;
        p.undoResetRequested.store (false);
        folder = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("hostile-state", "", false);
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Fed as a host state, an undo snapshot and a preset file: each leaves the model, the groove
    // history and the undo reset request as they were.
    void expectRefusedEverywhere (const String& text)
    {
        const auto before = extendedText (p);
        const auto historySize = p.history.size();

        const auto blob = blobOf (text);
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (extendedText (p), before) << "state: " << text.substring (0, 60);
        EXPECT_EQ (p.history.size(), historySize);
        EXPECT_FALSE (p.undoResetRequested.load());

        p.restoreSnapshot (text);
        EXPECT_EQ (extendedText (p), before) << "snapshot: " << text.substring (0, 60);

        const auto file = folder.getChildFile ("hostile.pindrel");
        ASSERT_TRUE (file.replaceWithText (text));
        EXPECT_EQ (p.loadPreset (file), "hostile.pindrel isn't a Pindrel preset");
        EXPECT_EQ (extendedText (p), before) << "preset: " << text.substring (0, 60);
    }

    PindrelProcessor p;
    File folder;
};
} // namespace

// A processing instruction followed by text made the framework's parser loop for ever; an open
// root tag cut short parsed as an empty state that reset everything.
TEST_F (HostileState, TextThatDoesNotParseCleanlyIsRefusedWhole)
{
    const auto saved = savedStateText (p);
    const auto afterRoot = saved.indexOf ("<Pindrel>") + 9;
    ASSERT_GT (afterRoot, 9);

    const String cases[] = {
        header + "<Pindrel><?x?>y</Pindrel>",
        "<Pindrel><PindrelData><?x?>y</PindrelData></Pindrel>",
        header + "<?x?><Pindrel/>", // an instruction after the declaration, even outside the root
        "<Pindrel/>" + header,      // a declaration that does not open the text
        "<Pindrel",
        header + "<Pindrel bars=\"1\"",
        saved.substring (0, afterRoot), // a state cut right after its root tag
        saved.substring (0, saved.length() / 2),
        header + "<Pindrel><!-- open comment</Pindrel>",
        header + "<Pindrel><![CDATA[open</Pindrel>",
        header + "<Pindrel><PindrelData bars=\"1\"/>&bogus;</Pindrel>", // the parser steps over the escape
        // After a malformed tag the parser reads on, so text the guard would take as a quoted
        // value is markup to it; the fuzzer found the first one.
        header + "<Pindrel><PARAM id=\"a\" value=\"1\"/x<?xml version=\"><?x?>y</Pindrel>0\"/></Pindrel>",
        header + "<Pindrel><PARAM id=\"a\" value=\"&#1\" x=\";\"/></Pindrel>",
        header + "<Pindrel><PARAM id=\"a\" value=1/></Pindrel>",
        header + "<Pindrel>" + String::repeatedString ("<a/>", pn::maxStateXmlElements + 1) + "</Pindrel>",
        [] {
            String many;
            for (int i = 0; i <= pn::maxStateXmlAttributes; ++i)
                many << " a" << i << "=\"\"";
            return header + "<Pindrel" + many + "/>";
        }(),
    };
    for (const auto& text : cases)
        expectRefusedEverywhere (text);

    // The product's own texts still pass.
    EXPECT_NE (pn::parseStateXml (saved), nullptr);
    EXPECT_NE (pn::parseStateXml (p.stateAsXmlText()), nullptr);
    const auto preset = folder.getChildFile ("Good.pindrel");
    ASSERT_EQ (p.savePreset ("Good", folder), String());
    EXPECT_EQ (p.loadPreset (preset), String());
}

// Unknown children, parameters and attributes are read past, not carried into every later state,
// snapshot and preset; free text is bounded by what the editor shows.
TEST_F (HostileState, OnlyWhatTheFormatDefinesIsKept)
{
    auto tree = p.writeState (true);
    tree.setProperty ("junkRoot", String::repeatedString ("j", 1000), nullptr);
    tree.appendChild (juce::ValueTree ("Junk").setProperty ("x", "1", nullptr), nullptr);
    tree.appendChild (
        juce::ValueTree ("PARAM").setProperty ("id", "noSuchParameter", nullptr).setProperty ("value", 1.0, nullptr), nullptr);
    auto data = tree.getChildWithName ("PindrelData");
    data.setProperty ("junkData", "1", nullptr);
    data.setProperty ("preset", String::repeatedString ("P", 5000), nullptr);
    data.appendChild (juce::ValueTree ("JunkChild"), nullptr);
    auto lane = data.getChild (8);
    lane.setProperty ("active", true, nullptr);
    lane.setProperty ("name", String::repeatedString (String::charToString (0x1f941), 10000), nullptr);
    lane.appendChild (juce::ValueTree ("JunkGrandChild"), nullptr);

    const auto blob = blobOf (header + tree.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
    p.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_TRUE (p.pattern.inUse[8]);
    EXPECT_EQ (p.rowNames[8], String::repeatedString (String::charToString (0x1f941), 24));
    EXPECT_EQ (p.presetName, String::repeatedString ("P", 60));

    for (const auto& text : { extendedText (p), p.stateAsXmlText() })
        for (const char* junk : { "junk", "Junk", "noSuchParameter" })
            EXPECT_FALSE (text.contains (junk)) << junk;

    // The same state saved as a preset loads back.
    ASSERT_EQ (p.savePreset ("Bounded", folder), String());
    EXPECT_EQ (p.loadPreset (folder.getChildFile ("Bounded.pindrel")), String());
    EXPECT_EQ (p.rowNames[8], String::repeatedString (String::charToString (0x1f941), 24));
}

// Controls, separators and direction marks in an old state's track name are gone once it is read:
// from the name shown, the file names made of it and the row's MIDI file.
TEST_F (HostileState, TrackNamesReadBackWithoutHiddenCharacters)
{
    const auto hidden = [] (std::initializer_list<juce::juce_wchar> cs) {
        String s;
        for (auto c : cs)
            s += c;
        return s;
    };
    auto tree = p.writeState (true);
    auto lane = tree.getChildWithName ("PindrelData").getChild (8);
    lane.setProperty ("active", true, nullptr);
    lane.setProperty ("name",
                      hidden ({ ' ', 0x1b, 0x07 }) + "09 kick" + hidden ({ 0x09, 0x85, 0x2028, 0x202e, 0x2066, 0x200e, 0x61c })
                          + "gnp.exe" + hidden ({ 0x202a, 0x2069, 0x200f, 0x7f }) + " ",
                      nullptr);
    const auto blob = blobOf (header + tree.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
    p.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_EQ (p.rowNames[8], "09 kickgnp.exe");
    EXPECT_TRUE (p.rowExportFileName (8, ".mid").startsWith ("09 09 kickgnp.exe - "));
    const auto midi = p.makeRowMidiSequence (8, false);
    ASSERT_GT (midi.getNumEvents(), 0);
    EXPECT_EQ (midi.getEventPointer (0)->message.getTextFromTextMetaEvent(), "09 kickgnp.exe");
}

TEST (HostileText, BoundedTextCutsAtCharacters)
{
    const auto four = String::charToString (0x1f941);
    EXPECT_EQ (pn::boundedText ("abcdef", 4, 100), "abcd");
    EXPECT_EQ (pn::boundedText ("abc", 4, 100), "abc");
    EXPECT_EQ (pn::boundedText (String::repeatedString (four, 60), 60, 200), String::repeatedString (four, 50));
    EXPECT_EQ (pn::boundedText ("a" + four, 10, 4), "a");
}
