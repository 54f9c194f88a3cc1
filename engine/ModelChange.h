#pragma once

#include <cstdint>

namespace pn
{
// What a model change touched; listeners repaint or rebind only what their mask covers.
enum ModelChange : uint32_t
{
    patternChanged = 1u << 0, // steps, bars, divisions of the live pattern
    rowsChanged = 1u << 1,    // rows in use, kinds, names, locks, mute, solo, focus
    slotsChanged = 1u << 2,   // slots A-H, the queue, song mode and chain
    soundsChanged = 1u << 3,  // row samples, kit, root notes
    presetChanged = 1u << 4,  // preset name and file, reference loop
    historyChanged = 1u << 5, // groove history and undo stacks
    allChanged = (1u << 6) - 1u
};

// Told of model changes on the message thread.
class ModelListener
{
public:
    virtual ~ModelListener() = default;
    virtual void modelChanged (uint32_t changeMask) = 0;
};
} // namespace pn
