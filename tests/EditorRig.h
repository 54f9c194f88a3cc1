#pragma once

// A real editor on a real processor, as a host makes them, with the helpers the editor tests share.

#include "engine/PindrelProcessor.h"
#include "ui/editor/PindrelEditor.h"

#include "tests/TestHelpers.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

namespace testing_helpers
{
using Wrapper = juce::AudioProcessor::WrapperType;

// Puts a component on the desktop, shown, for as long as this lives: what takes the keyboard
// focus (a call-out, a text box) needs a showing parent.
class ShownOnDesktop
{
public:
    explicit ShownOnDesktop (juce::Component& c)
        : component (&c)
    {
        c.addToDesktop (0);
        c.setVisible (true);
    }
    ~ShownOnDesktop()
    {
        if (component != nullptr && component->isOnDesktop())
            component->removeFromDesktop();
    }
    ShownOnDesktop (const ShownOnDesktop&) = delete;
    ShownOnDesktop& operator= (const ShownOnDesktop&) = delete;

private:
    juce::Component::SafePointer<juce::Component> component;
};

// A processor of the given form and its editor, made the way a host makes them. Time is the
// test's: both timers are held (tick them with processor->timerCallback() and tick()) and the
// instance's clock reads `clockMs`, which only advance() moves.
struct EditorRig
{
    explicit EditorRig (Wrapper form)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (form);
        processor = std::make_unique<PindrelProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        processor->holdTimer();
        processor->millisecondClock.source = [this] { return clockMs; };
        editor.reset (dynamic_cast<PindrelEditor*> (processor->createEditorIfNeeded()));
        if (editor == nullptr)
            throw std::runtime_error ("no editor");
        editor->holdTimer();
    }

    ~EditorRig() { closeEditor(); }

    // Closes the window as a host does: the processor is told before the editor goes.
    void closeEditor()
    {
        shown.reset();
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
    }

    // Shows the editor in a window of its own on the desktop, as a host's window holds it.
    void showOnDesktop() { shown = std::make_unique<ShownOnDesktop> (*editor); }

    void tick() { editor->refreshTickNow(); }
    void advance (juce::uint32 milliseconds) { clockMs += milliseconds; }

    juce::Component* find (const juce::String& id) const { return findIn (*editor, id); }

    template <typename T>
    T& get (const juce::String& id) const
    {
        auto* c = dynamic_cast<T*> (find (id));
        if (c == nullptr)
            throw std::runtime_error (("no " + id).toStdString());
        return *c;
    }

    static juce::Component* findIn (juce::Component& parent, const juce::String& id)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getComponentID() == id)
                return child;
            if (auto* found = findIn (*child, id))
                return found;
        }
        return nullptr;
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) const
    {
        auto* p = processor->parameters.getParameter (id);
        if (p == nullptr)
            throw std::runtime_error (("no parameter " + id).toStdString());
        return *p;
    }

    // Whether the slider follows the parameter: the parameter is moved to a
    // value other than the slider's and back to its default afterwards.
    bool follows (juce::Slider& slider, const juce::String& id) const
    {
        auto& p = parameter (id);
        const float before = p.getValue();
        const float target = before < 0.5f ? 0.8f : 0.2f;
        p.setValueNotifyingHost (target);
        const double expected = p.convertFrom0to1 (p.getValue());
        const bool ok = std::abs (slider.getValue() - expected) < 1.0e-4 * (1.0 + std::abs (expected));
        p.setValueNotifyingHost (before);
        return ok;
    }

    juce::String status() const { return get<juce::Label> ("statusLabel").getText(); }

    juce::uint32 clockMs = 1000000;
    std::unique_ptr<PindrelProcessor> processor;
    std::unique_ptr<PindrelEditor> editor;
    std::unique_ptr<ShownOnDesktop> shown;
};

// Counts the change gestures the host sees, per parameter index.
struct GestureCounter : juce::AudioProcessorListener
{
    std::map<int, int> begins, ends;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }
    int total() const
    {
        int n = 0;
        for (auto& [i, c] : begins)
            n += c;
        for (auto& [i, c] : ends)
            n += c;
        return n;
    }
};

inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> at, juce::Point<float> downAt, int clicks,
                                    juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &c, &c, now, downAt, now,
                             clicks, at != downAt);
}

// Whether a pop-up menu is showing inside the component (menus open as the window's children)
// or on the desktop.
inline bool isMenuShowing (juce::Component& root)
{
    std::function<bool (juce::Component&)> search = [&search] (juce::Component& c) {
        for (auto* child : c.getChildren())
            if ((child->getName() == "menu" && child->isVisible()) || search (*child))
                return true;
        return false;
    };
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
            return true;
    return search (root);
}

// A button's simulated click, run: the framework posts it, the pump delivers it.
inline void click (juce::Button& button)
{
    button.triggerClick();
    drainMessages();
}

// A right press and release at the button's centre.
inline void rightClick (juce::Component& c)
{
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    c.mouseDown (mouseEvent (c, centre, centre, 1, right));
    c.mouseUp (mouseEvent (c, centre, centre, 1, right));
}
} // namespace testing_helpers
