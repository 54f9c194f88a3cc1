/*
 * Saves, loads and steps through presets, with presetName and presetFile as the shared record of
 * the current one. savePreset() and loadPreset() set both and return an empty string on success or
 * a message on failure. currentPresetFile() turns them back into a path, with a cached lookup by
 * name when the stored path no longer fits. stepPreset() moves through that file's folder, or
 * through the built-in feels when there is no file. keepAsPreset() saves under the first free
 * numbered name and records it in the history entry.
 */
#include "engine/PindrelProcessor.h"
#include "engine/FileChecks.h"
#include "sounds/BuiltInFeels.h"
#include "sounds/PluginState.h"
#include "sounds/Presets.h"

using juce::File;
using juce::String;

namespace
{
constexpr juce::uint32 cachedHitMilliseconds = 2000;

// "Hearted " + style as a file name: "Broken / Breakbeat" must not name a sub-folder, and the
// blanks around a removed character close up.
String heartedBaseName (const String& styleName)
{
    // With the slash removed, two blanks meet and yield an empty token; dropping it gives "Hearted
    // Broken Breakbeat".
    auto words = juce::StringArray::fromTokens (presetNameFromText ("Hearted " + styleName), " ", "");
    words.removeEmptyStrings();
    return words.joinIntoString (" ");
}
} // namespace

//==============================================================================
String PindrelProcessor::savePreset (const String& name, const File& folder)
{
    const auto cleanName = presetNameFromText (name);
    if (cleanName.isEmpty())
        return "Type a name for the preset";

    const auto dir = folder == File() ? presetsFolder() : folder;
    if (! dir.createDirectory().wasOk() || ! dir.isDirectory())
        return "Couldn't create " + dir.getFullPathName();

    // The new name and path are in place while writeState() runs, so the old pair is kept to be
    // put back if the save fails.
    const auto keptName = presetName;
    const auto keptFile = presetFile;
    const auto file = pn::childOf (dir, cleanName + presetExtension);
    presetName = cleanName;
    presetFile = file.getFullPathName();

    auto tree = writeState (false);
    tree.setProperty ("pindrelPreset", 1, nullptr);
    // Written beside the target and moved over it, so an existing file (or a link) is replaced.
    const auto xml = tree.createXml();
    // Never a file that loadPreset would refuse.
    const auto text = xml != nullptr ? xml->toString() : String();
    // Decided before writeTo() runs, so a state that is too large or doesn't parse leaves an
    // existing file of that name untouched.
    const bool readable = text.getNumBytesAsUTF8() <= maxPresetFileBytes && pn::parseStateXml (text) != nullptr;
    if (xml == nullptr || ! readable || ! xml->writeTo (file))
    {
        presetName = keptName;
        presetFile = keptFile;
        return "Couldn't write the preset file in " + dir.getFullPathName();
    }
    notifyModelChanged (pn::presetChanged);
    return {};
}

String PindrelProcessor::loadPreset (const File& file)
{
    auto tree = readPresetTree (file);
    auto data = tree.getChildWithName ("PindrelData");
    // Nothing of the processor has changed yet, so a refused file leaves the current preset as it
    // was. stepPreset() relies on this when it skips files.
    if (! tree.hasType (parameters.state.getType()) || ! data.isValid())
        return file.getFileName() + " isn't a Pindrel preset";

    tree.removeProperty ("pindrelPreset", nullptr);
    for (auto lane : data)
    {
        // Windows reads a path that starts with two backslashes or two slashes as a network share.
        // Such a sample path is blanked before readState() gets the tree.
        const auto sample = lane.getProperty ("sample", String()).toString();
        if (sample.startsWith ("\\\\") || sample.startsWith ("//"))
            lane.setProperty ("sample", String(), nullptr);
    }

    readState (tree, false);
    // Set after readState(), so the file's present name wins and a renamed preset goes by its new
    // name.
    presetName = file.getFileNameWithoutExtension();
    presetFile = file.getFullPathName();
    notifyModelChanged (pn::presetChanged);
    return {};
}

String PindrelProcessor::currentPresetFile()
{
    if (presetName.isEmpty())
        return {};

    if (File::isAbsolutePath (presetFile))
    {
        const File file (presetFile);
        // The stored path counts only while its file exists and still bears the preset's name;
        // otherwise the name is looked up in the presets folder.
        if (file.existsAsFile() && file.getFileNameWithoutExtension() == presetName)
            return presetFile;
    }

    const auto folder = presetsFolder();
    const auto folderPath = folder.getFullPathName();
    const auto now = millisecondClock.now();
    if (presetFileCacheName == presetName && presetFileCacheFolder == folderPath)
    {
        // A miss stays a miss until the name or the folder changes: a feel's name never
        // has a file, and the editor asks on every tick.
        if (presetFileCacheResult.isEmpty())
            return {};
        // A found file can be moved or deleted later, so a hit is looked up again once it is 2000
        // ms old.
        if (now - presetFileCacheTime < cachedHitMilliseconds)
            return presetFileCacheResult;
    }

    presetFileCacheName = presetName;
    presetFileCacheFolder = folderPath;
    presetFileCacheResult = findPresetFile (folder, presetName);
    presetFileCacheTime = now;
    return presetFileCacheResult;
}

String PindrelProcessor::stepPreset (int delta)
{
    const auto current = currentPresetFile();
    if (File::isAbsolutePath (current) && File (current).existsAsFile())
    {
        const File file (current);
        const auto list = listPresets (file.getParentDirectory());
        if (! list.isEmpty())
        {
            // Entries that do not load (a FIFO, a device, a broken file) are stepped over; the walk
            // ends at the latest back at the current preset, which is not reloaded then.
            const int size = list.size();
            const int position = list.indexOf (file);
            const int step = delta < 0 ? -1 : 1;
            // Adding size keeps the remainder from going negative: with 5 files, position 0 and
            // delta -1, (-1 + 5 + 0) % 5 gives 4, the last file.
            const int first = position < 0 ? 0 : ((delta % size) + size + position) % size;
            int index = first, skipped = 0;
            while (loadPreset (list[index]).isNotEmpty())
            {
                ++skipped;
                index = (index + step + size) % size;
                // If the current file isn't in the list, position is -1 and never equals index;
                // the skipped count then ends the walk after one try per entry.
                if (skipped >= size || index == position)
                    return "No other preset in " + file.getParentDirectory().getFullPathName() + " loads.";
            }
            if (skipped == 1)
                return "Skipped " + list[first].getFileName() + ": it isn't a Pindrel preset.";
            if (skipped > 1)
                return "Skipped " + String (skipped) + " files that aren't Pindrel presets.";
        }
        return {};
    }

    const auto& feels = builtInFeels();
    const int count = (int) feels.size();
    int found = -1;
    for (int i = 0; i < count && found < 0; ++i)
        if (feels[(size_t) i].name == presetName)
            found = i;
    // When no feel has the current name, a positive delta starts at the first feel and any other
    // at the last. With no feels at all the index is 0 or -1, which applyFeel() ignores.
    const int index = found >= 0 ? ((delta % count) + count + found) % count : (delta > 0 ? 0 : count - 1);
    applyFeel (index);
    return {};
}

String PindrelProcessor::keepAsPreset (String* failureMessage)
{
    if (failureMessage != nullptr)
        failureMessage->clear();
    auto fail = [failureMessage] (const String& message) {
        if (failureMessage != nullptr)
            *failureMessage = message;
        return String();
    };

    const bool hasEntry = historyIndex >= 0 && historyIndex < (int) history.size();
    // An entry that was already kept returns its name, so keeping it again writes no second file.
    if (hasEntry && history[(size_t) historyIndex].name.isNotEmpty())
        return history[(size_t) historyIndex].name;

    const auto styleName = getStyleNames()[getStyle()];
    const auto base = heartedBaseName (styleName);
    const auto folder = presetsFolder().getChildFile ("Hearted");

    String name;
    // Takes the lowest free number, so one freed by a deleted file is used again. Padding gives
    // "01" for 1 and leaves 100 as it is.
    for (int n = 1; n <= 999 && name.isEmpty(); ++n)
    {
        const auto candidate = base + " " + String (n).paddedLeft ('0', 2);
        if (! pn::childOf (folder, candidate + presetExtension).exists())
            name = candidate;
    }
    // Every number taken: refuse rather than replace the last one.
    if (name.isEmpty())
        return fail ("Every hearted name for " + styleName + " is taken in " + folder.getFullPathName());

    const auto message = savePreset (name, folder);
    if (message.isNotEmpty())
        return fail (message);

    // Recorded only once the file is written, so after a failed save the entry stays unnamed and
    // can be kept again.
    if (hasEntry)
        history[(size_t) historyIndex].name = name;
    notifyModelChanged (pn::historyChanged);
    return name;
}
