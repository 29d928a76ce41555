/*
 * Renders one envelope per voice, or a single shared one in monophonic mode, from settings held in
 * one core. startVoice reads the internal chains once, stores their factors in the voice's state
 * and picks the starting stage; calculateBlock then ticks that state, with a separate path for
 * sustain. Release comes from stopVoice in polyphonic mode, but from the count of pressed keys in
 * handleVexaEvent in monophonic mode. Attribute changes go to the core and also to the slots that
 * the display reads.
 */
#include "modules/modulators/AhdsrEnvelope.h"

#include "core/controller/MainController.h"

namespace vexa
{
namespace
{
constexpr float silenceDecibels = -100.0f;

// Levels are stored as linear gain but set in decibels: -6 dB becomes 10^(-0.3), about 0.5. At
// -100 dB or less the result is exactly 0 instead of 0.00001, so the lowest setting is real
// silence.
float decibelsToStoredGain (float decibels) noexcept { return decibels > silenceDecibels ? std::pow (10.0f, decibels * 0.05f) : 0.0f; }
// A gain of 0 has no finite logarithm and reads back as -100 dB, which decibelsToStoredGain turns
// into 0 again.
float storedGainToDecibels (float gain) noexcept { return juce::Decibels::gainToDecibels (gain, silenceDecibels); }
} // namespace

// What one voice carries from block to block. Monophonic mode uses only the state at index 0.
struct AhdsrEnvelope::State final : ModulatorState
{
    State (int index, const Core& core) noexcept : ModulatorState (index), voice (core) {}

    Core::AhdsrState voice;
    // The level that the last sustain block was heading for, from which the next ramp starts.
    // restart sets it anew for each note it prepares.
    float lastSustainValue = 1.0f;
};

AhdsrEnvelope::AhdsrEnvelope (MainController* controller, const juce::String& initialId, int numVoices, Mode initialMode)
    : EnvelopeModulator (controller, initialId, numVoices, initialMode),
      ProcessorWithSingleStaticExternalData (controller, DataType::DisplayBuffer, 1)
{
    // The order has to match the Parameters enum, because attributes are addressed by index.
    addParameterIds ({ "Attack", "AttackLevel", "Hold", "Decay", "Sustain", "Release", "AttackCurve", "DecayCurve", "EcoMode" });
    addEditorStates (
        { "AttackTimeChainShown", "AttackLevelChainShown", "DecayTimeChainShown", "SustainLevelChainShown", "ReleaseTimeChainShown" });

    core.setHoldTime (10.0f);

    // Copies what the core holds at this point, so it has to follow setHoldTime. Slots count from
    // the first parameter of this class: Attack is slot 0 and EcoMode slot 8.
    for (int index = Attack; index < numTotalParameters; ++index)
        core.setDisplayValue (index - Attack, getAttribute (index));

    attachDisplay();
    // createSubclassedState is virtual, so the states can't be made from the base constructor,
    // where this class's override isn't active yet.
    createStates();

    // The order has to match InternalChains, since restart picks each factor by that enum's index.
    for (const auto* id : { "Attack Time", "Attack Level", "Decay Time", "Sustain Level", "Release Time" })
        modChains.add ({ this, id, ModChainEntry::Type::VoiceStartOnly, Mode::GainMode });
}

AhdsrEnvelope::~AhdsrEnvelope()
{
    // A linked buffer can outlive this envelope, so it must not keep a pointer to it as its
    // writer.
    if (auto* display = getDisplayBuffer (0))
        display->setCurrentWriter (nullptr);
}

void AhdsrEnvelope::attachDisplay()
{
    if (auto* display = getDisplayBuffer (0))
    {
        display->setCurrentWriter (this);
        display->setPropertyObject (new AhdsrRingBufferProperties (this));
    }
}

void AhdsrEnvelope::referenceShared (DataType type, int index)
{
    // A buffer linked in from elsewhere shows this envelope's settings too, as the one that it was made with does.
    if (type == DataType::DisplayBuffer && index == 0)
        attachDisplay();
}

std::unique_ptr<EnvelopeModulator::ModulatorState> AhdsrEnvelope::createSubclassedState (int voiceIndex) const
{
    return std::make_unique<State> (voiceIndex, core);
}

//==============================================================================
float AhdsrEnvelope::getAttribute (int index) const
{
    switch (index)
    {
        case Attack: return core.getAttackTime();
        case AttackLevel: return storedGainToDecibels (core.getAttackLevel());
        case Hold: return core.getHoldTime();
        case Decay: return core.getDecayTime();
        case Sustain: return storedGainToDecibels (core.getSustain());
        case Release: return core.getReleaseTime();
        case AttackCurve: return core.getAttackCurve();
        case DecayCurve: return core.getDecayCurve();
        // Fixed: setInternalAttribute passes this parameter to the display slot but not to the
        // core.
        case EcoMode: return 1.0f;
        default: return index < EnvelopeModulator::numParameters ? EnvelopeModulator::getAttribute (index) : -1.0f;
    }
}

float AhdsrEnvelope::getDefaultValue (int index) const
{
    switch (index)
    {
        case Attack: return 20.0f;
        case AttackLevel: return 0.0f;
        case Hold: return 10.0f;
        case Decay: return 300.0f;
        // In decibels, so the default is a gain of 1 and the note holds at full level.
        case Sustain: return 0.0f;
        case Release: return 20.0f;
        case AttackCurve:
        case DecayCurve:
        case EcoMode: return 1.0f;
        default: return index < EnvelopeModulator::numParameters ? EnvelopeModulator::getDefaultValue (index) : -1.0f;
    }
}

void AhdsrEnvelope::setInternalAttribute (int index, float value)
{
    if (index < EnvelopeModulator::numParameters)
        return EnvelopeModulator::setInternalAttribute (index, value);

    if (index >= numTotalParameters)
        return;

    // Skipped while another thread changes the display buffer. The display may copy the slots meanwhile, so they are atomic.
    // The display hears which slot changed, unless something of more weight is already pending there.
    const auto slot = index - Attack;

    // The slot takes the value as it was passed in, so levels stay in decibels here, while the
    // switch below gives the core their gain.
    if (auto* display = getDisplayBuffer (0); display == nullptr)
        core.setDisplayValue (slot, value);
    else if (const SpinReadWriteLock::ScopedTryReadLock displayFree (&display->getDataLock()); displayFree)
    {
        display->getUpdater().sendContentChangeMessage (juce::sendNotificationAsync, slot);
        core.setDisplayValue (slot, value);
    }

    switch (index)
    {
        case Attack: return core.setAttackTime (value);
        case AttackLevel: return core.setAttackLevel (decibelsToStoredGain (value));
        case Hold: return core.setHoldTime (value);
        case Decay: return core.setDecayTime (value);
        case Sustain: return core.setSustain (decibelsToStoredGain (value));
        case Release: return core.setReleaseTime (value);
        case AttackCurve: return core.setAttackCurve (value);
        case DecayCurve: return core.setDecayCurve (value);
        default: return;
    }
}

//==============================================================================
void AhdsrEnvelope::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    EnvelopeModulator::prepareToPlay (sampleRate, samplesPerBlock);
    modChains.prepareToPlay (sampleRate, samplesPerBlock);
    core.setSampleRate (sampleRate);

    if (samplesPerBlock > 0)
    {
        // Aims at about 30 display updates per second: 44100 / 512 / 30 is 2.87, so every third
        // block sends one. With very large blocks the quotient rounds to 0, and the lower bound of
        // 1 makes each block send.
        blocksBetweenUpdates = std::max (1, (int) std::nearbyint (sampleRate / samplesPerBlock / 30.0));
        blockCounter = 0;
    }
}

void AhdsrEnvelope::handleVexaEvent (const VexaEvent& event)
{
    // The base class sees the event first, as the key count is read right after it.
    EnvelopeModulator::handleVexaEvent (event);

    // The shared state is released only once the last key is up, so letting go of one key of
    // several keeps it running.
    if (isMonophonic() && getNumPressedKeys() == 0)
        getState<State> (0).voice.stage = Stage::Release;

    modChains.handleVexaEvent (event);
}

// Prepares a state for a new note without touching its stage or value, which startVoice decides
// on. The chains are read only here, so their factors stay fixed until the next restart.
void AhdsrEnvelope::restart (State& state, int voiceIndex)
{
    float factors[numInternalChains];

    for (int i = 0; i < numInternalChains; ++i)
    {
        modChains[i].startVoice (voiceIndex);
        factors[i] = modChains[i].getLastConstantValue();
    }

    auto& voice = state.voice;
    voice.setFactors (factors[AttackTimeChain], factors[DecayTimeChain], factors[SustainLevelChain], factors[ReleaseTimeChain]);
    // The chain scales gain, not decibels: a factor of 0.5 on a stored level of 0.8 gives a peak
    // of 0.4.
    voice.attackLevel = factors[AttackLevelChain] * core.getAttackLevel();
    voice.setAttackTime (core.getAttackTime());
    voice.setDecayTime (core.getDecayTime());
    voice.setReleaseTime (core.getReleaseTime());
    // Starts the ramp memory at this note's own level. Otherwise its first sustain block would
    // glide from the level of the note before.
    state.lastSustainValue = voice.sustainFactor * core.getSustain();
}

float AhdsrEnvelope::startVoice (int voiceIndex)
{
    displayedStage = Stage::Attack;
    displayedStageStart = getMainController()->getUptime();

    auto& state = getState<State> (voiceIndex);
    auto& voice = state.voice;

    if (! isMonophonic())
    {
        // A voice that is taken over while still sounding is cleared first.
        if (voice.stage != Stage::Idle)
            reset (voiceIndex);

        restart (state, voiceIndex);
        voice.stage = Stage::Attack;
        voice.value = 0.0f;
    }
    else if (shouldRetrigger() || getNumPressedKeys() == 1)
    {
        // Without retriggering, only the first pressed key gets here; further keys leave the
        // running state as it is. The stage is read before it is changed below.
        const auto wasIdle = voice.stage == Stage::Idle;
        restart (state, voiceIndex);

        // A retriggered envelope that is running continues its attack from where it is.
        if (! shouldRetrigger() || wasIdle)
        {
            voice.stage = Stage::Attack;
            voice.value = 0.0f;
        }
        else
        {
            // The value isn't set to 0 here, which avoids a jump in the output.
            voice.stage = Stage::Retrigger;
        }
    }

    // This already advances the envelope by one step, so the first block continues after the
    // returned value.
    return voice.tick();
}

void AhdsrEnvelope::stopVoice (int voiceIndex)
{
    // In monophonic mode a single voice's end says nothing about the other held keys, so
    // handleVexaEvent handles the release there.
    if (! isMonophonic())
        getState<State> (voiceIndex).voice.stage = Stage::Release;
}

void AhdsrEnvelope::reset (int voiceIndex)
{
    // The shared state may still serve another key, so only the displayed stage is cleared.
    if (isMonophonic())
    {
        displayedStage = Stage::Idle;
        return;
    }

    if (voiceIndex == getLastStartedVoice())
        displayedStage = Stage::Idle;

    auto& voice = getState<State> (voiceIndex).voice;
    voice.stage = Stage::Idle;
    voice.value = 0.0f;
}

// The shared envelope counts as playing even when idle, so it isn't ended along with one voice.
bool AhdsrEnvelope::isPlaying (int voiceIndex) const { return isMonophonic() || getState<State> (voiceIndex).voice.stage != Stage::Idle; }

AhdsrEnvelope::Stage AhdsrEnvelope::getStage (int voiceIndex) const noexcept { return getState<State> (voiceIndex).voice.stage; }

void AhdsrEnvelope::calculateBlock (int startSample, int numSamples)
{
    auto& state = getState<State> (isMonophonic() ? 0 : getCurrentVoice());
    auto& voice = state.voice;
    auto* values = getCalculatedValues() + startSample;

    if (voice.stage == Stage::Sustain)
    {
        // A change of the sustain level reaches a held voice as a ramp over one block.
        const auto from = state.lastSustainValue, to = voice.sustainFactor * core.getSustain();

        // Below this difference a ramp isn't worth its cost. Otherwise, going from 0.5 to 0.9 over
        // 4 samples gives 0.5, 0.6, 0.7 and 0.8, and the next block starts at 0.9.
        if (std::abs (to - from) < 0.001f)
            std::fill_n (values, numSamples, to);
        else
            for (int i = 0; i < numSamples; ++i)
                values[i] = from + (float) i * (to - from) / (float) numSamples;

        // The voice's value is kept in step although tick isn't called here, so that the release
        // starts from the level last held.
        state.lastSustainValue = voice.value = to;
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
            values[i] = voice.tick();
    }

    if (isPlotted())
    {
        setOutputValue (values[0]);
        updateDisplay (voice);
    }

    // A plotter connected to this envelope shows the voice started last, before the envelope's intensity.
    pushPlotterValues (getCalculatedValues(), startSample, numSamples);
}

void AhdsrEnvelope::updateDisplay (const Core::AhdsrState& voice)
{
    const auto now = getMainController()->getUptime();

    // Checked before the block counter, so that a stage change is timed to its own block and not
    // to the next display update.
    if (voice.stage != displayedStage)
    {
        displayedStage = voice.stage;
        displayedStageStart = now;
    }

    // With 3 blocks between updates, two blocks return here and the third sends.
    if (++blockCounter < blocksBetweenUpdates)
        return;

    blockCounter = 0;

    // The position depends on the time spent in the stage, passed in milliseconds.
    if (auto* display = getDisplayBuffer (0))
        display->sendDisplayIndexMessage (voice.getUIPosition ((now - displayedStageStart) * 1000.0));
}

//==============================================================================
juce::ValueTree AhdsrEnvelope::exportAsValueTree() const
{
    auto tree = EnvelopeModulator::exportAsValueTree();

    for (const auto index : { AttackCurve, DecayCurve, Attack, AttackLevel, Hold, Decay, Sustain, Release, EcoMode })
        saveAttribute (tree, index);

    return tree;
}

void AhdsrEnvelope::restoreFromValueTree (const juce::ValueTree& tree)
{
    EnvelopeModulator::restoreFromValueTree (tree);
    // The curves are loaded with an explicit default, for a tree that doesn't contain them.
    loadAttribute (tree, AttackCurve, getDefaultValue (AttackCurve));
    loadAttribute (tree, DecayCurve, getDefaultValue (DecayCurve));

    for (const auto index : { Attack, AttackLevel, Hold, Decay, Sustain, Release, EcoMode })
        loadAttribute (tree, index);
}
} // namespace vexa
