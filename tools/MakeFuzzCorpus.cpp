// Writes the seed corpus of the state fuzzer: a host state blob, a state tree as XML text
// and an undo snapshot, each behind the fuzzer's mode byte.
//
//   pindrel_fuzzcorpus <folder>

#include "engine/PindrelProcessor.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cout << "usage: pindrel_fuzzcorpus <folder>\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    PindrelProcessor p;
    p.addTrack (1);
    p.switchSlot (1);
    p.songChain = { { 0, false }, { 1, true } };
    p.setSongMode (true);

    auto write = [&] (const juce::String& name, juce::uint8 mode, const void* data, size_t size) {
        juce::MemoryBlock block;
        block.append (&mode, 1);
        block.append (data, size);
        folder.getChildFile (name).replaceWithData (block.getData(), block.getSize());
    };

    juce::MemoryBlock state;
    p.getStateInformation (state);
    write ("host-state", 0, state.getData(), state.getSize());

    const auto tree = p.writeState (true).createXml()->toString (juce::XmlElement::TextFormat().singleLine());
    write ("state-tree", 1, tree.toRawUTF8(), tree.getNumBytesAsUTF8());

    const auto snapshot = p.stateAsXmlText();
    write ("snapshot", 2, snapshot.toRawUTF8(), snapshot.getNumBytesAsUTF8());
    std::cout << "wrote 3 seeds to " << folder.getFullPathName() << "\n";
    return 0;
}
