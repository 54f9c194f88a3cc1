// Exports a fixed groove for a check by outside readers (tools/check-export-files.py):
//   pindrel_exportfiles <parent folder>
// runs EXPORT ALL without baked swing into the parent folder and prints the folder it made.
//
// The groove is tools/FixedGroove.h's, its track 9 named "Bass".
#include "tools/FixedGroove.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: pindrel_exportfiles <parent folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File parent (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    if (! parent.isDirectory())
    {
        std::cerr << "not a folder: " << parent.getFullPathName() << "\n";
        return 2;
    }

    juce::File folder;
    {
        PindrelProcessor p;
        setUpFixedGroove (p, "Bass");
        folder = p.exportAll (parent, false);
    }

    if (folder == juce::File())
    {
        std::cerr << "export failed\n";
        return 1;
    }
    std::cout << folder.getFullPathName() << "\n";
    return 0;
}
