// A window that takes file drops from other programs, as a host's track does:
//   pindrel_droptarget <log file> <x> <y> <width> <height>
// It prints "ready" once it is on screen; each drag over it appends "hover" to the log, and each
// drop appends "drop", the dropped paths one a line, then "end".
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
class DropTarget : public juce::Component,
                   public juce::FileDragAndDropTarget
{
public:
    explicit DropTarget (juce::File logFile)
        : log (std::move (logFile))
    {
        setName ("Pindrel drop target");
        setOpaque (true);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkslategrey); }

    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void fileDragEnter (const juce::StringArray&, int, int) override { append ("hover\n"); }
    void fileDragMove (const juce::StringArray&, int, int) override { append ("hover\n"); }

    void filesDropped (const juce::StringArray& files, int, int) override
    {
        juce::String text = "drop\n";
        for (const auto& f : files)
            text << f << "\n";
        append (text + "end\n");
    }

private:
    void append (const juce::String& text)
    {
        if (! log.appendText (text, false, false, nullptr))
            std::cerr << "cannot write " << log.getFullPathName() << std::endl;
    }

    const juce::File log;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 6)
    {
        std::cerr << "usage: pindrel_droptarget <log file> <x> <y> <width> <height>\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const auto log = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    DropTarget target (log);
    target.setBounds (std::atoi (argv[2]), std::atoi (argv[3]), std::atoi (argv[4]), std::atoi (argv[5]));
    target.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    target.setVisible (true);

    // "ready" once the window is showing; the caller also waits for the X server to map it.
    juce::MessageManager::callAsync ([] { std::cout << "ready" << std::endl; });
    juce::MessageManager::getInstance()->runDispatchLoop();
    return 0;
}
