/*
 * Builds the processor, its buses and its cached parameter pointers, and runs the message-thread
 * timer that carries parameter changes into the model. A parameter change raises flags, from
 * whatever thread it comes; the next tick takes them, compares the values with the mirrors of the
 * last look, and regenerates the pattern or just rebuilds the playback. Model edits are told
 * through notifyModelChanged, which moves to the message thread and can be gathered by a
 * ModelChangeBatch. Constructor and destructor hold the message lock, so no tick or posted notice
 * runs in the middle of them.
 */
#include "engine/PindrelProcessor.h"

namespace
{

// Default swing of each style, set when the style changes.
float defaultSwingForStyle (int style)
{
    static constexpr float swings[] = { 58.0f, 56.0f, 57.0f, 58.0f, 60.0f };
    // A style outside 0 to 4 takes the nearest end of the table: 7 reads as 4 and gives 60.
    return swings[juce::jlimit (0, 4, style)];
}
} // namespace

//==============================================================================
juce::AudioProcessor::BusesProperties PindrelProcessor::makeBusesProperties()
{
    auto buses = BusesProperties().withOutput ("Main", juce::AudioChannelSet::stereo(), true);
    // The row buses follow Main in row order, so Main is bus 0, which isBusesLayoutSupported
    // checks by a rule of its own.
    for (const auto& name : pn::rowDisplayNames())
        buses = buses.withOutput (name, juce::AudioChannelSet::stereo(), true);
    return buses;
}

PindrelProcessor::PindrelProcessor()
    : juce::AudioProcessor (makeBusesProperties()),
      parameters (*this, nullptr, "Pindrel", createParameterLayout()),
      sampler (defaultRowSamples())
{
    // A VST3 host builds us on its own thread while the plug-in message thread runs timers.
    const juce::MessageManagerLock messageLock;

    formatManager.registerBasicFormats();

    for (int r = 0; r < pn::numRows; ++r)
    {
        manualRoot[(size_t) r] = -1;
        rootCacheNote[(size_t) r] = -1.0f;
        // This is only the starting amount: followParameters writes the ghosts control over it
        // once that control moves.
        rowGhostAmounts[(size_t) r].store (pn::rowFollowsGhostsControl (r) ? 50.0f : 0.0f);
    }

    tempoValue = parameters.getRawParameterValue (pn::ids::tempo);
    tempoParameter = parameters.getParameter (pn::ids::tempo);
    // Gives the tempo in use a value before any change notice arrives; until audio runs,
    // parameterValueChanged keeps it in step with the parameter.
    if (tempoValue != nullptr)
        currentBpm.store ((double) tempoValue->load());
    volumeValue = parameters.getRawParameterValue (pn::ids::volume);
    busLowCutValue = parameters.getRawParameterValue (pn::ids::busLowCut);
    busGlueValue = parameters.getRawParameterValue (pn::ids::busGlue);
    busDriveValue = parameters.getRawParameterValue (pn::ids::busDrive);
    const auto& suffixes = rowParameterSuffixes();
    // The pointers are looked up once, because building the ID strings and searching for them is
    // too slow for reads in every audio block. The columns follow the suffix list, which is why a
    // RowParam can index them.
    for (int r = 0; r < pn::numRows; ++r)
        for (int s = 0; s < pn::numRowParameters; ++s)
            rowParameterValues[(size_t) r][(size_t) s] = parameters.getRawParameterValue (getRowParameterId (r, suffixes[s]));
    for (int i = 0; i < pn::numGeneratorControls; ++i)
        renderControlValues.generator[(size_t) i] = parameters.getRawParameterValue (pn::generatorControlIds[i]);
    for (int r = 0; r < pn::numRows; ++r)
    {
        renderControlValues.rowSwing[(size_t) r] = rowParameterValues[(size_t) r][(size_t) pn::index (pn::RowParam::swing)];
        renderControlValues.rowNudge[(size_t) r] = rowParameterValues[(size_t) r][(size_t) pn::index (pn::RowParam::nudge)];
    }

    for (int s = 0; s < pn::numSlots; ++s)
    {
        // Each list can take up to 4608 events before it has to allocate again.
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
    // A negative mirror means not yet seen. followParameters then reports no style, ghosts or
    // pattern change, so the first look at the controls does not overwrite the tempo and swing.
    for (auto& mirror : generatorMirrors)
        mirror.store (-1.0f);

    for (auto* param : getParameters())
        param->addListener (&parameterWatch);

    // The sampler keeps a pointer to this clock, and purgeRetired is given the time of the same
    // clock, so both ends of the waiting time are measured alike. The clock is declared before the
    // sampler and therefore outlives it.
    sampler.retireClock = &millisecondClock;
    generate();
    // The timer starts last, when everything a tick reads has been set up.
    startTimer (activeTimerMs);
}

PindrelProcessor::~PindrelProcessor()
{
    const juce::MessageManagerLock messageLock;
    stopTimer();
    for (auto* param : getParameters())
        param->removeListener (&parameterWatch);
    // Notices still in the message queue find the token expired and return. With the message lock
    // held, none of them can be halfway between that check and its use of the processor.
    aliveToken.reset();
    onModelChanged = nullptr;
}

bool PindrelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Input buses may be listed as long as they are disabled, since the processor takes no audio
    // in.
    if (! layouts.inputBuses.isEmpty())
        for (const auto& in : layouts.inputBuses)
            if (! in.isDisabled())
                return false;

    if (layouts.outputBuses.isEmpty())
        return false;

    const auto& main = layouts.outputBuses.getReference (0);
    // A disabled main bus is neither stereo nor mono, so it is refused here, while the row buses
    // below may be switched off.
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
        // The processor may be gone when the message arrives, so the token is checked before
        // anything touches this.
        if (token.lock() == nullptr)
            return;
        notifyModelChanged (changeMask);
    });
}

void PindrelProcessor::notifyModelChanged (uint32_t changeMask)
{
    modelEdited.store (true);
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // The posted call enters notifyModelChanged again, now on the message thread, and takes
        // the path below; changeBatchDepth and batchedChanges therefore need no lock.
        postModelChangedAsync (changeMask);
        return;
    }
    wakeTimer();
    if (changeBatchDepth > 0)
    {
        batchedChanges |= changeMask;
        return;
    }
    tellModelListeners (changeMask);
}

void PindrelProcessor::tellModelListeners (uint32_t changeMask)
{
    if (onModelChanged)
        onModelChanged();
    modelListeners.call ([changeMask] (pn::ModelListener& l) { l.modelChanged (changeMask); });
}

PindrelProcessor::ModelChangeBatch::~ModelChangeBatch()
{
    // With two nested batches the inner one lowers the depth from 2 to 1 and stays silent; only
    // the outer one reaches 0 and tells the listeners, and only if some bit was gathered.
    if (--processor.changeBatchDepth > 0 || processor.batchedChanges == 0)
        return;
    // The mask is cleared before the listeners run, so a batch that a listener opens starts from
    // zero and does not tell the same bits again.
    const auto mask = std::exchange (processor.batchedChanges, 0u);
    processor.tellModelListeners (mask);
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
    // Style and bars go through the same conversions as in followParameters, so the exact
    // comparison there finds them equal and the next tick does not regenerate a pattern that
    // already fits the controls.
    generatorMirrors[(size_t) pn::index (pn::GeneratorControl::style)].store ((float) getStyle());
    generatorMirrors[(size_t) pn::index (pn::GeneratorControl::bars)].store ((float) getBars());
    for (int i = pn::index (pn::GeneratorControl::density); i < pn::numPatternControls; ++i)
        generatorMirrors[(size_t) i].store (getParameterValue (pn::generatorControlIds[i]));
    modelControls = readRenderControls();
}

//==============================================================================
juce::String PindrelProcessor::getRowParameterId (int row, const juce::String& suffix)
{
    const auto& keys = pn::rowKeys();
    // A row outside 0 to 11 falls back to the key of row 0, so the ID stays well formed.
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
    // The value is snapped while still in plain units, then normalised, as the host expects 0 to
    // 1. The listeners run inside this call, so parametersTouched is already raised when it
    // returns.
    if (auto* param = parameters.getParameter (id))
        param->setValueNotifyingHost (param->convertTo0to1 (param->getNormalisableRange().snapToLegalValue (plainValue)));
}

void PindrelProcessor::restoreParameters (const juce::ValueTree& stored)
{
    // The framework's tree writes a parameter only when its snapped value changed: a switch the
    // host left at a raw 0.4 snaps to off, as stored, and would keep showing the host 0.4.
    parameters.replaceState (stored);
    for (auto* param : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        if (ranged == nullptr)
            continue;
        // A parameter that the state lacks gives an invalid tree, which has no properties, so the
        // check below skips it too.
        const auto child = stored.getChildWithProperty ("id", ranged->paramID);
        if (! child.hasProperty ("value"))
            continue; // the framework keeps the value of a parameter the state does not hold
        const float target = ranged->convertTo0to1 ((float) child["value"]);
        if (ranged->getValue() != target)
            ranged->setValueNotifyingHost (target);
    }
}

int PindrelProcessor::getStyle() const
{
    return styleFromValue (getParameterValue (pn::ids::style));
}

int PindrelProcessor::getBars() const
{
    return barsFromValue (getParameterValue (pn::ids::bars));
}

//==============================================================================
void PindrelProcessor::timerCallback()
{
    runTimerTick();
}

void PindrelProcessor::ParameterWatch::parameterValueChanged (int index, float newValue)
{
    // Until audio runs, the tempo in use is the tempo the window shows (exports, the LCD).
    if (! processor.audioHasRun.load() && processor.tempoParameter != nullptr
        && index == processor.tempoParameter->getParameterIndex())
        processor.currentBpm.store ((double) processor.tempoParameter->convertFrom0to1 (newValue));
    processor.parametersTouched.store (true);
    processor.modelEdited.store (true);
    // A host's automation on its own threads is seen on the next tick, however slow.
    if (juce::MessageManager::existsAndIsCurrentThread())
        processor.wakeTimer();
}

void PindrelProcessor::wakeTimer()
{
    // A stopped timer is left stopped, which holdTimer depends on. One that already runs at the
    // fast rate is not restarted either, since a restart begins its countdown anew and frequent
    // notices could keep putting the tick off.
    idleTicks = 0;
    if (isTimerRunning() && getTimerInterval() != activeTimerMs)
        startTimer (activeTimerMs);
}

// Idle, a tick reads a few flags, the focus, the slots and the retired list: changes are known
// from the change notices and the parameter flag, never looked for in the model.
void PindrelProcessor::runTimerTick()
{
    dropFocusIfLocksChanged();

    bool generatorChanged = false, feelChanged = false;
    // The flag is taken before the values are read: a change that lands during the reading raises
    // it again and is picked up by the next tick.
    if (parametersTouched.exchange (false))
        followParameters (generatorChanged, feelChanged);

    const int rowMask = rowRegenerateMask.exchange (0);
    // The row requests were taken above and are dropped in this case, as regenerating the pattern
    // stands in for them.
    if (generatorChanged)
    {
        regenerate();
    }
    else if (rowMask != 0)
    {
        auto keep = getLockMask();
        // Rows that were not asked for are kept as if locked, and the locks already set stay. With
        // no locks, a mask of 5 generates only rows 0 and 2.
        for (int r = 0; r < pn::numRows; ++r)
            if ((rowMask & (1 << r)) == 0)
                keep[(size_t) r] = true;
        generatePattern (pattern, makeGeneratorSettings(), rowSeeds, keep);
        rebuildPlayback();
        notifyModelChanged (pn::patternChanged);
    }
    else if (feelChanged)
    {
        // The notes stay as they are and only their rendering changes, so no model notice is sent.
        rebuildPlayback();
    }

    const int playingSlot = currentSlot.load();
    if (playingSlot != modelSlot)
        switchSlot (playingSlot);

    if (! sampler.retired.empty())
        sampler.purgeRetired (millisecondClock.now(), 2000);

    if (undoCheckDue())
        updateUndoHistory();

    // undoCheckDue is asked again because the update above may have left a change that is still
    // settling, and that needs fast ticks.
    const bool busy = generatorChanged || feelChanged || rowMask != 0 || playingSlot != modelSlot || playing.load()
                      || previewPlaying.load() || pendingSlot.load() >= 0 || ! sampler.retired.empty() || undoCheckDue();
    // Thirty quiet ticks of 33 ms make 990 ms before the timer slows down. Testing the interval
    // keeps an already slow timer from being restarted on each tick.
    if (busy)
        wakeTimer();
    else if (++idleTicks >= ticksBeforeIdle && isTimerRunning() && getTimerInterval() == activeTimerMs)
        startTimer (idleTimerMs);
}

// The generator controls and the row feel against what the last tick saw: a style change sets its
// swing and tempo, a ghosts change spreads to the rows that follow it; the mirrors take the values.
void PindrelProcessor::followParameters (bool& generatorChanged, bool& feelChanged)
{
    using pn::GeneratorControl;
    std::array<float, pn::numGeneratorControls> values {};
    for (int i = 0; i < pn::numGeneratorControls; ++i)
        values[(size_t) i] = getParameterValue (pn::generatorControlIds[i]);
    // Style and bars are compared as the whole numbers in use, so a raw value that moves without
    // changing the choice does not count as a change.
    values[(size_t) pn::index (GeneratorControl::style)] = (float) getStyle();
    values[(size_t) pn::index (GeneratorControl::bars)] = (float) getBars();
    auto mirrorOf = [this] (GeneratorControl c) { return generatorMirrors[(size_t) pn::index (c)].load(); };
    auto valueOf = [&values] (GeneratorControl c) { return values[(size_t) pn::index (c)]; };

    const float styleMirror = mirrorOf (GeneratorControl::style);
    if (styleMirror >= 0.0f && styleMirror != valueOf (GeneratorControl::style))
    {
        const int style = (int) valueOf (GeneratorControl::style);
        // The values array was filled before these two writes. They raise parametersTouched again,
        // so the next tick reads the new swing and tempo.
        setParameterPlain (pn::ids::swing, defaultSwingForStyle (style));
        setParameterPlain (pn::ids::tempo, (float) getDefaultTempoForStyle (style));
    }

    // Row swing and nudge are compared value by value: any sum of them can stay the same while they change.
    bool rowFeelChanged = false;
    for (int r = 0; r < pn::numRows; ++r)
    {
        const auto& column = rowParameterValues[(size_t) r];
        for (const auto param : { pn::RowParam::swing, pn::RowParam::nudge })
        {
            const auto* source = column[(size_t) pn::index (param)];
            const float value = source != nullptr ? source->load() : 0.0f;
            auto& seen = param == pn::RowParam::swing ? lastRowFeel[(size_t) r].swing : lastRowFeel[(size_t) r].nudge;
            // A NaN never equals itself: such a value counts as changed whenever a parameter moves.
            if (! (value == seen))
                rowFeelChanged = true;
            seen = value;
        }
    }

    const float ghostMirror = mirrorOf (GeneratorControl::ghosts);
    // The amount is spread only when the control moves, from 50 to 70 for example, so a row's own
    // amount survives other parameter changes.
    if (ghostMirror >= 0.0f && valueOf (GeneratorControl::ghosts) != ghostMirror)
        for (int r = 0; r < pn::numRows; ++r)
            if (pn::rowFollowsGhostsControl (r))
                rowGhostAmounts[(size_t) r].store (valueOf (GeneratorControl::ghosts));

    generatorChanged = false;
    // The pattern controls come first in the control list and call for new notes; the ones after
    // them only change the feel.
    for (int i = 0; i < pn::numPatternControls; ++i)
    {
        const float mirror = generatorMirrors[(size_t) i].load();
        if (mirror >= 0.0f && mirror != values[(size_t) i])
            generatorChanged = true;
    }

    // A new tempo needs no new rendering: the audio thread times its events for the tempo it plays.
    feelChanged = rowFeelChanged;
    // Unset mirrors are not skipped here: a mirror at -1 differs from a value of 0 or more, so the
    // first look asks for a rebuild.
    for (int i = pn::numPatternControls; i < pn::numGeneratorControls; ++i)
        if (values[(size_t) i] != generatorMirrors[(size_t) i].load())
            feelChanged = true;

    // The mirrors are written last, since all the comparisons above need the values of the
    // previous look.
    for (int i = 0; i < pn::numGeneratorControls; ++i)
        generatorMirrors[(size_t) i].store (values[(size_t) i]);
}

// Entry point for the framework's plug-in wrappers.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The wrapper that calls this owns the processor and deletes it.
    return new PindrelProcessor();
}
