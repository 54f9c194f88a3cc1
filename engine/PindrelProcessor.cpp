#include "engine/PindrelProcessor.h"

#include "ui/editor/PindrelEditor.h"

namespace
{

// Default swing of each style, set when the style changes.
float defaultSwingForStyle (int style)
{
    static constexpr float swings[] = { 58.0f, 56.0f, 57.0f, 58.0f, 60.0f };
    return swings[juce::jlimit (0, 4, style)];
}

const char* const generatorMirrorIds[] = { "style", "bars", "density", "ghosts", "skip",
                                           "variation", "swing", "humanize", "accent" };
} // namespace

//==============================================================================
juce::AudioProcessor::BusesProperties PindrelProcessor::makeBusesProperties()
{
    auto buses = BusesProperties().withOutput ("Main", juce::AudioChannelSet::stereo(), true);
    for (const auto& name : pn::rowDisplayNames())
        buses = buses.withOutput (name, juce::AudioChannelSet::stereo(), true);
    return buses;
}

PindrelProcessor::PindrelProcessor()
    : juce::AudioProcessor (makeBusesProperties()),
      parameters (*this, nullptr, "Pindrel", createParameterLayout())
{
    // A VST3 host builds us on its own thread while the plug-in message thread runs timers.
    const juce::MessageManagerLock messageLock;

    formatManager.registerBasicFormats();

    for (int r = 0; r < pn::numRows; ++r)
    {
        manualRoot[(size_t) r] = -1;
        rootCacheNote[(size_t) r] = -1.0f;
        rowGhostAmounts[(size_t) r].store (r == 1 || r == 3 ? 50.0f : 0.0f);
    }

    tempoValue = parameters.getRawParameterValue ("tempo");
    volumeValue = parameters.getRawParameterValue ("volume");
    busLowCutValue = parameters.getRawParameterValue ("bus_lowcut");
    busGlueValue = parameters.getRawParameterValue ("bus_glue");
    busDriveValue = parameters.getRawParameterValue ("bus_drive");
    const auto& suffixes = rowParameterSuffixes();
    for (int r = 0; r < pn::numRows; ++r)
        for (int s = 0; s < pn::numRowParameters; ++s)
            rowParameterValues[(size_t) r][(size_t) s] = parameters.getRawParameterValue (getRowParameterId (r, suffixes[s]));

    for (int s = 0; s < pn::numSlots; ++s)
    {
        pendingEvents[(size_t) s].reserve (eventReserve);
        audioEvents[(size_t) s].reserve (eventReserve);
        pendingFillEvents[(size_t) s].reserve (eventReserve);
        audioFillEvents[(size_t) s].reserve (eventReserve);
    }

    for (int r = 0; r < pn::numRows; ++r)
    {
        auditionVelocity[(size_t) r].store (0.0f);
        auditionPitch[(size_t) r].store (0);
        rowPitched[(size_t) r].store (false);
    }
    for (auto& mirror : generatorMirrors)
        mirror.store (-1.0f);

    generate();
    startTimer (33);
}

PindrelProcessor::~PindrelProcessor()
{
    const juce::MessageManagerLock messageLock;
    stopTimer();
    aliveToken.reset();
    onModelChanged = nullptr;
}

juce::AudioProcessorEditor* PindrelProcessor::createEditor()
{
    return new PindrelEditor (*this);
}

bool PindrelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (! layouts.inputBuses.isEmpty())
        for (const auto& in : layouts.inputBuses)
            if (! in.isDisabled())
                return false;

    if (layouts.outputBuses.isEmpty())
        return false;

    const auto& main = layouts.outputBuses.getReference (0);
    if (main != juce::AudioChannelSet::stereo() && main != juce::AudioChannelSet::mono())
        return false;

    for (int i = 1; i < layouts.outputBuses.size(); ++i)
    {
        const auto& bus = layouts.outputBuses.getReference (i);
        if (! bus.isDisabled() && bus != juce::AudioChannelSet::stereo())
            return false;
    }
    return true;
}

//==============================================================================
void PindrelProcessor::postModelChangedAsync (uint32_t changeMask)
{
    std::weak_ptr<bool> token = aliveToken;
    juce::MessageManager::callAsync ([token, this, changeMask] {
        if (token.lock() == nullptr)
            return;
        notifyModelChanged (changeMask);
    });
}

void PindrelProcessor::notifyModelChanged (uint32_t changeMask)
{
    if (onModelChanged)
        onModelChanged();
    modelListeners.call ([changeMask] (pn::ModelListener& l) { l.modelChanged (changeMask); });
}

void PindrelProcessor::addModelListener (pn::ModelListener* listener)
{
    modelListeners.add (listener);
}

void PindrelProcessor::removeModelListener (pn::ModelListener* listener)
{
    modelListeners.remove (listener);
}

void PindrelProcessor::syncGeneratorMirrors()
{
    generatorMirrors[0].store ((float) getStyle());
    generatorMirrors[1].store ((float) getBars());
    for (int i = 2; i < 6; ++i)
        generatorMirrors[(size_t) i].store (getParameterValue (generatorMirrorIds[i]));
}

//==============================================================================
juce::String PindrelProcessor::getRowParameterId (int row, const juce::String& suffix)
{
    const auto& keys = pn::rowKeys();
    return (row >= 0 && row < pn::numRows ? keys[row] : keys[0]) + "_" + suffix;
}

void PindrelProcessor::resetRowParameters (int row)
{
    for (const auto& suffix : rowParameterSuffixes())
        if (auto* param = parameters.getParameter (getRowParameterId (row, suffix)))
            param->setValueNotifyingHost (param->getDefaultValue());
}

float PindrelProcessor::getParameterValue (const juce::String& id) const
{
    if (auto* value = parameters.getRawParameterValue (id))
        return value->load();
    return 0.0f;
}

void PindrelProcessor::setParameterPlain (const juce::String& id, float plainValue)
{
    if (auto* param = parameters.getParameter (id))
        param->setValueNotifyingHost (param->convertTo0to1 (param->getNormalisableRange().snapToLegalValue (plainValue)));
}

int PindrelProcessor::getStyle() const
{
    return juce::jlimit (0, 4, (int) getParameterValue ("style"));
}

int PindrelProcessor::getBars() const
{
    const int index = (int) getParameterValue ("bars");
    return index == 0 ? 1 : (index == 1 ? 2 : 4);
}

//==============================================================================
void PindrelProcessor::timerCallback()
{
    runTimerTick();
}

void PindrelProcessor::runTimerTick()
{
    dropFocusIfLocksChanged();

    const float values[9] = { (float) getStyle(),
                              (float) getBars(),
                              getParameterValue ("density"),
                              getParameterValue ("ghosts"),
                              getParameterValue ("skip"),
                              getParameterValue ("variation"),
                              getParameterValue ("swing"),
                              getParameterValue ("humanize"),
                              getParameterValue ("accent") };

    const float styleMirror = generatorMirrors[0].load();
    if (styleMirror >= 0.0f && styleMirror != values[0])
    {
        const int style = (int) values[0];
        setParameterPlain ("swing", defaultSwingForStyle (style));
        setParameterPlain ("tempo", (float) getDefaultTempoForStyle (style));
    }

    const int swingIndex = rowParameterIndex ("swing");
    const int nudgeIndex = rowParameterIndex ("nudge");
    float checksum = 0.0f;
    for (int r = 0; r < pn::numRows; ++r)
    {
        const auto* rowSwing = rowParameterValues[(size_t) r][(size_t) swingIndex];
        const auto* rowNudge = rowParameterValues[(size_t) r][(size_t) nudgeIndex];
        checksum += (float) (r + 31) * (rowSwing != nullptr ? rowSwing->load() : 0.0f)
                    + (float) (r + 1) * (rowNudge != nullptr ? rowNudge->load() : 0.0f);
    }
    const bool checksumChanged = checksum != feelChecksum;
    feelChecksum = checksum;

    const float ghostMirror = generatorMirrors[3].load();
    if (ghostMirror >= 0.0f && values[3] != ghostMirror)
    {
        rowGhostAmounts[1].store (values[3]);
        rowGhostAmounts[3].store (values[3]);
    }

    bool generatorChanged = false;
    for (int i = 0; i < 6; ++i)
    {
        const float mirror = generatorMirrors[(size_t) i].load();
        if (mirror >= 0.0f && mirror != values[i])
            generatorChanged = true;
    }

    const int rowMask = rowRegenerateMask.exchange (0);

    // A new tempo needs no new rendering: the audio thread times its events for the tempo it plays.
    bool feelChanged = checksumChanged;
    for (int i = 6; i < 9; ++i)
        if (values[i] != generatorMirrors[(size_t) i].load())
            feelChanged = true;

    for (int i = 0; i < 9; ++i)
        generatorMirrors[(size_t) i].store (values[i]);

    if (generatorChanged)
    {
        regenerate();
    }
    else if (rowMask != 0)
    {
        auto keep = getLockMask();
        for (int r = 0; r < pn::numRows; ++r)
            if ((rowMask & (1 << r)) == 0)
                keep[(size_t) r] = true;
        generatePattern (pattern, makeGeneratorSettings(), rowSeeds, keep);
        rebuildPlayback();
        notifyModelChanged();
    }
    else if (feelChanged)
    {
        rebuildPlayback();
    }

    const int playingSlot = currentSlot.load();
    if (playingSlot != modelSlot)
        switchSlot (playingSlot);

    sampler.purgeRetired (juce::Time::getMillisecondCounter(), 2000);

    updateUndoHistory();
}

// Entry point for the framework's plug-in wrappers.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PindrelProcessor();
}
