/*
 * Prepares the settings file before the framework reads it and supplies the audio setup saved in
 * it. setAsideBrokenSettings() relies on standaloneSettingsProblem() for the verdict, where an
 * empty string means no objection, and moves a refused file out of the way. The checks run from
 * cheap to costly, with size and encoding settled before the XML is parsed.
 */
#include "standalone/StandaloneSettings.h"

#include "engine/FileChecks.h"
#include "sounds/PluginState.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace pn
{
juce::PropertiesFile::Options standaloneSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Pindrel";
    options.filenameSuffix = ".settings";
    // On Linux an empty folder name would give ~/.Pindrel; an absolute one is taken as it is.
    options.folderName =
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Pindrel").getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

juce::String standaloneSettingsProblem (const juce::File& file)
{
    struct stat info
    {
    };
    // lstat looks at the entry itself, so a link whose target is missing does not count as an
    // absent file here.
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {}; // none yet

    // Opened without blocking and read only when it is a regular file: a FIFO would block the start.
    auto stream = RegularFileInputStream::open (file);
    if (stream == nullptr)
        return "not a regular file";
    // A file of exactly 1048576 bytes still passes; the shift by 20 turns the limit into the 1 of
    // "1 MiB".
    if (stream->getTotalLength() > maxStandaloneSettingsBytes)
        return "larger than " + juce::String (maxStandaloneSettingsBytes >> 20) + " MiB";

    juce::MemoryBlock data;
    // The limit is given again, so a file that grows after the length check is still read only up
    // to it, and the size fits the int below.
    stream->readIntoMemoryBlock (data, maxStandaloneSettingsBytes);
    if (! isValidUtf8 (data.getData(), data.getSize()))
        return "not UTF-8 text";

    const auto xml = parseStateXml (juce::String::fromUTF8 (static_cast<const char*> (data.getData()), (int) data.getSize()));
    if (xml == nullptr)
        return "not XML the program can read";
    if (! xml->hasTagName ("PROPERTIES"))
        return "not a settings file";
    return {};
}

juce::String setAsideBrokenSettings (const juce::File& file, bool& unusable)
{
    // Cleared first, so the caller sees true only when this call failed to move the file.
    unusable = false;
    const auto problem = standaloneSettingsProblem (file);
    if (problem.isEmpty())
        return {};

    const auto aside = file.getFullPathName() + ".broken";
    if (std::rename (file.getFullPathName().toRawUTF8(), aside.toRawUTF8()) != 0)
    {
        // The file is still at its path, so the caller has to keep the framework from opening it.
        unusable = true;
        return "Pindrel: the settings file " + file.getFullPathName() + " is " + problem + " and could not be moved aside ("
               + juce::String (std::strerror (errno)) + "); settings are not kept this time.";
    }
    return "Pindrel: the settings file " + file.getFullPathName() + " is " + problem + "; it was moved to " + aside
           + " and the program starts on its defaults.";
}

std::unique_ptr<juce::XmlElement> audioSetupInUse (juce::AudioDeviceManager& devices)
{
    if (auto chosen = devices.createStateXml())
        return chosen;

    // The attributes the framework writes for a chosen setup.
    const auto setup = devices.getAudioDeviceSetup();
    auto xml = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    xml->setAttribute ("deviceType", devices.getCurrentAudioDeviceType());
    xml->setAttribute ("audioOutputDeviceName", setup.outputDeviceName);
    xml->setAttribute ("audioInputDeviceName", setup.inputDeviceName);
    // Without an open device there is no rate to ask for, and the attribute is left out.
    if (auto* device = devices.getCurrentAudioDevice())
        xml->setAttribute ("audioDeviceRate", device->getCurrentSampleRate());
    return xml;
}

// One name is enough to keep a setup: with an output name and an empty input name, as
// audioSetupInUse() may write it, this returns false. A missing attribute reads as empty.
bool audioSetupNamesNoDevice (const juce::XmlElement& setup)
{
    return setup.getStringAttribute ("audioDeviceName").isEmpty() && setup.getStringAttribute ("audioInputDeviceName").isEmpty()
           && setup.getStringAttribute ("audioOutputDeviceName").isEmpty();
}
} // namespace pn
