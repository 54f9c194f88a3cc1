#include "ui/widgets/RowDragHandle.h"

#include "ui/look/Icons.h"
#include "ui/look/Palette.h"

RowDragHandle::RowDragHandle (int r) : row (juce::jlimit (0, 11, r)) {}

void RowDragHandle::paint (juce::Graphics& g)
{
    const auto colour = rowColours[(size_t) row];
    const auto inner = getLocalBounds().toFloat().reduced (1.0f);
    const bool over = isMouseOver();
    if (dragStarted || over)
    {
        g.setColour (withAlphaFraction (colour, dragStarted ? 0.3 : 0.15));
        g.fillRoundedRectangle (inner, 3.0f);
    }
    drawIcon (g, "dragout", inner, withAlphaFraction (colour, over ? 1.0 : 0.85));
}
