#include "ui/editor/SettingsFile.h"

#include "engine/FileChecks.h"
#include "sounds/PluginState.h"

#include <cmath>
#include <memory>

namespace pn
{
namespace
{
constexpr juce::int64 maxSettingsBytes = 64 << 10;
constexpr int maxSettingsDepth = 8;
const juce::Identifier rootTag ("PindrelSettings");

// Read as presets are read: a regular file (a FIFO would block), capped, checked to be UTF-8
// and XML the framework's parser takes in bounded time, parsed from the text (the file form
// of the parser resolves external entities).
std::unique_ptr<juce::XmlElement> parseSettingsFile()
{
    auto stream = RegularFileInputStream::open (getSettingsFile());
    if (stream == nullptr || stream->getTotalLength() > maxSettingsBytes)
        return {};
    juce::MemoryBlock data;
    stream->readIntoMemoryBlock (data);
    const auto* bytes = static_cast<const char*> (data.getData());
    if (! isValidUtf8 (bytes, data.getSize()) || ! xmlNestingWithin (bytes, data.getSize(), maxSettingsDepth))
        return {};
    return juce::parseXML (juce::String::fromUTF8 (bytes, (int) data.getSize()));
}
} // namespace

juce::File getSettingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Nemorra Audio")
        .getChildFile ("Pindrel")
        .getChildFile ("Settings.xml");
}

double readSetting (const juce::String& name, double defaultValue)
{
    const auto root = parseSettingsFile();
    if (root == nullptr || ! root->hasAttribute (name))
        return defaultValue;
    return root->getDoubleAttribute (name);
}

void writeSetting (const juce::String& name, double value)
{
    auto root = parseSettingsFile();
    if (root == nullptr || ! root->hasTagName (rootTag))
        root = std::make_unique<juce::XmlElement> (rootTag);
    root->setAttribute (name, juce::String (value)); // "1", "0.75": the framework's plain number form

    const auto file = getSettingsFile();
    if (file.getParentDirectory().createDirectory())
        root->writeTo (file, {}); // declaration, "\r\n", lines wrapped at 60, through a temporary file
}

float readWindowScale()
{
    const auto stored = (float) readSetting ("windowScale", 1.0);
    for (const auto scale : windowScales)
        if (std::abs (stored - (float) scale) <= 0.001f)
            return (float) scale;
    return 1.0f;
}
} // namespace pn
