#include "ui/widgets/StepGrid.h"

StepGrid::StepGrid() {}
StepGrid::~StepGrid() = default;

void StepGrid::setPattern (const Pattern& p) { pattern = p; repaint(); }
void StepGrid::setPlayheadBeat (double beats) { playheadBeat = beats; }
void StepGrid::setSilentRows (const std::array<bool, pn::numRows>& silent) { silentRows = silent; }
void StepGrid::setRowNames (const std::array<juce::String, pn::numRows>& names) { rowNames = names; }
void StepGrid::clearSelection() {}
std::vector<int> StepGrid::getSelectedRows() const { return {}; }
int StepGrid::defaultVelocityForRow (int) noexcept { return 90; }
float StepGrid::rowHeight() const noexcept { return 0.0f; }
float StepGrid::rowTop (int) const noexcept { return 0.0f; }
int StepGrid::rowIndexAtY (int) const noexcept { return -1; }
int StepGrid::displayIndexOfRow (int) const noexcept { return -1; }
int StepGrid::visibleSteps (int) const noexcept { return 0; }
int StepGrid::stepAtX (int, int) const noexcept { return 0; }
juce::Rectangle<float> StepGrid::columnBounds (int, int, int) const noexcept { return {}; }
juce::Rectangle<float> StepGrid::cellBounds (int, int, int, int) const noexcept { return {}; }
juce::Range<float> StepGrid::cellSpanX (int, int) const noexcept { return {}; }
void StepGrid::mouseDown (const juce::MouseEvent&) {}
void StepGrid::mouseDrag (const juce::MouseEvent&) {}
void StepGrid::mouseUp (const juce::MouseEvent&) {}
void StepGrid::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
void StepGrid::paint (juce::Graphics&) {}
