// The real editor on tools/FixedGroove.h's groove (track 9 named "Bass 100% & ü", BAKE SWING
// off), at the top left of the screen, as the source of drags into another program:
//   pindrel_dragsource
// It prints, in physical pixels, "window x y w h", "tile <kind> x y w h" and "handle <row> x y w h"
// for every tile and shown row handle, then "ready". While it runs it prints "status <text>" for what the tiles
// and handles say, "drag <n>" and "path <p>" lines for the files each drag hands over, "end" when
// a drag ends and "refused" when one cannot start.
#include "tools/FixedGroove.h"

#include "ui/editor/PindrelEditor.h"
#include "ui/widgets/ExportTile.h"
#include "ui/widgets/LaneRow.h"
#include "ui/widgets/RowDragHandle.h"

#include <iostream>

namespace
{
juce::Component* findChild (juce::Component& parent, const juce::String& id)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getComponentID() == id)
            return child;
        if (auto* found = findChild (*child, id))
            return found;
    }
    return nullptr;
}

void print (const juce::String& line)
{
    std::cout << line.toStdString() << std::endl;
}

// Reports what the component says and hands over, then does what it did.
void watch (FileDragSource& source)
{
    source.onStatus = [said = source.onStatus] (const juce::String& text) {
        print ("status " + text);
        if (said)
            said (text);
    };
    source.startDrag = [start = source.startDrag] (const juce::StringArray& paths, juce::Component& c, std::function<void()> onEnd) {
        print ("drag " + juce::String (paths.size()));
        for (const auto& p : paths)
            print ("path " + p);
        const bool started = start (paths, c, [onEnd] {
            print ("end");
            if (onEnd)
                onEnd();
        });
        if (! started)
            print ("refused");
        return started;
    };
}

void printBounds (const juce::String& what, juce::Component& c)
{
    const auto r = juce::Desktop::getInstance().getDisplays().logicalToPhysical (c.getScreenBounds());
    print (what + " " + juce::String (r.getX()) + " " + juce::String (r.getY()) + " " + juce::String (r.getWidth()) + " "
           + juce::String (r.getHeight()));
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<PindrelProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    setUpFixedGroove (*processor, juce::String::fromUTF8 ("Bass 100% & \xc3\xbc"));
    processor->rebuildPlayback();

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
    if (editor == nullptr)
    {
        std::cerr << "no editor\n";
        return 1;
    }
    if (auto* bake = dynamic_cast<juce::ToggleButton*> (findChild (*editor, "bakeSwingToggle")))
        bake->setToggleState (false, juce::dontSendNotification);

    std::vector<juce::Component*> tiles, handles;
    for (int k = 0; k < 4; ++k)
        if (auto* tile = dynamic_cast<ExportTile*> (findChild (*editor, "exportTiles[" + juce::String (k) + "]")))
        {
            watch (*tile);
            tiles.push_back (tile);
        }
    for (int r = 0; r < pn::numRows; ++r)
        if (auto* row = dynamic_cast<LaneRow*> (findChild (*editor, "laneRows[" + juce::String (r) + "]")))
        {
            watch (row->dragHandle);
            handles.push_back (&row->dragHandle);
        }

    editor->setName ("Pindrel drag source");
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);

    juce::MessageManager::callAsync ([&] {
        printBounds ("window", *editor);
        for (size_t k = 0; k < tiles.size(); ++k)
            printBounds ("tile " + juce::String ((int) k), *tiles[k]);
        for (size_t r = 0; r < handles.size(); ++r)
            if (handles[r]->isShowing())
                printBounds ("handle " + juce::String ((int) r), *handles[r]);
        print ("ready");
    });
    juce::MessageManager::getInstance()->runDispatchLoop();

    processor->editorBeingDeleted (editor.get());
    return 0;
}
