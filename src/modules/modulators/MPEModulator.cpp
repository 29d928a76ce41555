/*
 * Turns the per-note gestures of an MPE controller into one smoothed envelope value per voice.
 * Incoming events pass through the lookup table and set a target in the active voice states whose
 * MIDI channel matches; calculateBlock then glides each voice towards its target. A note-on has to
 * be handled before startVoice, which takes the channel and the strike value from it. In
 * monophonic mode all voices share one state, and the values of all channels are combined into
 * one. Active states are kept in a list that startVoice fills and reset empties.
 */
#include "modules/modulators/MPEModulator.h"

#include "core/controller/MainController.h"
#include "core/controller/automation/MidiControllerAutomationHandler.h"
#include "dsp/Signal.h"

namespace vexa
{
namespace
{
using Gesture = MPEModulator::Gesture;
using Mode = ModulationMode;

// The controller number on which MPE devices send the slide along a key.
constexpr int slideController = 74;

juce::String toPercent (float value) { return juce::String (juce::roundToInt (value * 100.0f)) + "%"; }
juce::String toMidiValue (float x) { return juce::String (juce::roundToInt (x * 127.0f)); }
juce::String toBendValue (float x) { return juce::String (juce::roundToInt (x * 16384.0f - 8192.0f)); }
} // namespace

//==============================================================================
float MPEModulator::MonophonicGestureState::combine (Gesture kind, int channel, float value) noexcept
{
    // Channels count from 1. Channel 0 wraps to a huge unsigned index, which the size check below
    // rejects, so nothing is written out of range.
    const auto index = (size_t) (channel - 1);
    const auto known = index < press.size();

    switch (kind)
    {
        case Gesture::Press:
        case Gesture::Slide:
        {
            auto& values = kind == Gesture::Press ? press : slide;

            if (known)
                values[index] = value;

            // The strongest finger wins: with 0.3 on one channel and 0.8 on another the result is
            // 0.8, and it falls back to 0.3 once the second drops below that.
            return *std::max_element (values.begin(), values.end());
        }

        case Gesture::Glide:
        {
            if (known)
                glide[index] = value;

            auto farthest = glide[0];

            // The bend farthest from the centre wins, in either direction: of 0.4 and 0.9 it is
            // 0.9. On a tie, such as 0.25 and 0.75, the higher channel is taken.
            for (const auto candidate : glide)
                if (std::abs (candidate - 0.5f) >= std::abs (farthest - 0.5f))
                    farthest = candidate;

            return farthest;
        }

        default: return 1.0f;
    }
}

void MPEModulator::MonophonicGestureState::reset() noexcept
{
    press.fill (0.0f);
    slide.fill (0.0f);
    // A glide rests at the centre, not at 0, which combine would take for a full bend downwards.
    glide.fill (0.5f);
}

//==============================================================================
MPEModulator::MPEModulator (MainController* controller, const juce::String& initialId, int numVoices, Mode initialMode)
    : EnvelopeModulator (controller, initialId, numVoices, initialMode), LookupTableProcessor (controller, 1)
{
    getLookupTable()->setYTextConverter (toPercent);

    // Outside the gain mode the first gesture is the glide, whose axis reads as pitch-bend values.
    gesture = (int) getDefaultValue (GestureCC);
    setGestureAxisText();
    // Comes after the gesture is set, because the default of this parameter depends on it.
    setInternalAttribute (DefaultValue, getDefaultValue (DefaultValue));
    setInternalAttribute (SmoothedIntensity, getDefaultValue (SmoothedIntensity));
    addParameterIds ({ "GestureCC", "SmoothingTime", "DefaultValue", "SmoothedIntensity" });

    // The states are cast to MPEState throughout, so they have to come from createSubclassedState
    // of this class, which a call in the base constructor couldn't reach. setSmoothingTime below
    // already needs them.
    createStates();
    setSmoothingTime (200.0f);

    auto& mpe = getMpeData();
    mpe.notifyAmountChanged();
    mpe.addListener (this);
}

// Both links to the MPE data, as listener and as connected modulator, are removed so that it keeps
// no pointer to this object.
MPEModulator::~MPEModulator()
{
    auto& mpe = getMpeData();
    mpe.removeListener (this);
    mpe.removeConnection (this);
    numActiveStates = 0;
}

MidiControllerAutomationHandler::MPEData& MPEModulator::getMpeData() const
{
    return getMainController()->getMidiAutomationHandler().getMPEData();
}

std::unique_ptr<EnvelopeModulator::ModulatorState> MPEModulator::createSubclassedState (int voiceIndex) const
{
    return std::make_unique<MPEState> (voiceIndex);
}

// In monophonic mode each index leads to the one shared state. Otherwise an index outside the
// voices gives null, which callers have to check.
MPEModulator::MPEState* MPEModulator::getVoiceState (int voiceIndex)
{
    if (isMonophonic())
        return static_cast<MPEState*> (monophonicState.get());

    return juce::isPositiveAndBelow (voiceIndex, (int) states.size()) ? static_cast<MPEState*> (states[(size_t) voiceIndex].get()) : nullptr;
}

const MPEModulator::MPEState* MPEModulator::getVoiceState (int voiceIndex) const
{
    return const_cast<MPEModulator*> (this)->getVoiceState (voiceIndex);
}

//==============================================================================
float MPEModulator::getAttribute (int index) const
{
    const auto mode = getMode();

    switch (index)
    {
        case GestureCC: return (float) gesture;
        case SmoothingTime: return smoothingTime;
        // Stored from 0 to 1 and shown in the unit of the mode: 0.75 reads as 6 in pitch mode,
        // from -12 to 12, and as 50 in pan mode, from -100 to 100.
        case DefaultValue: return mode == Mode::PitchMode ? (defaultValue - 0.5f) * 24.0f
                                  : mode == Mode::PanMode  ? (defaultValue - 0.5f) * 200.0f
                                                           : defaultValue.load();
        // Has no centre offset, unlike the default value: 0.5 reads as 6 in pitch mode and as 50
        // in pan mode.
        case SmoothedIntensity: return mode == Mode::PitchMode ? smoothedIntensity * 12.0f
                                       : mode == Mode::PanMode ? smoothedIntensity * 100.0f
                                                               : smoothedIntensity.load();
        // Lower indices belong to the envelope base; an index that neither class knows gives -1.
        default: return index < EnvelopeModulator::numParameters ? EnvelopeModulator::getAttribute (index) : -1.0f;
    }
}

float MPEModulator::getDefaultValue (int index) const
{
    const auto isGain = getMode() == Mode::GainMode;

    switch (index)
    {
        case GestureCC: return isGain ? (float) Gesture::Press : (float) Gesture::Glide;
        case SmoothingTime: return 200.0f;
        case DefaultValue:
            // In pitch mode 0 is the middle, which setInternalAttribute stores as 0.5.
            if (getMode() == Mode::PitchMode)
                return 0.0f;

            return getGesture() == Gesture::Slide || getGesture() == Gesture::Glide ? 0.5f : 0.0f;

        case SmoothedIntensity: return isGain ? 1.0f : 0.0f;
        default: return index < EnvelopeModulator::numParameters ? EnvelopeModulator::getDefaultValue (index) : -1.0f;
    }
}

void MPEModulator::setInternalAttribute (int index, float value)
{
    const auto mode = getMode();

    switch (index)
    {
        case EnvelopeModulator::Monophonic:
            // The base has to switch first, because isMonophonic below must already tell the new
            // mode.
            EnvelopeModulator::setInternalAttribute (index, value);
            monophonicVoiceCounter = 0;
            numActiveStates = 0;

            if (isMonophonic())
                activeStates[(size_t) numActiveStates++] = static_cast<MPEState*> (monophonicState.get());

            channelValues.reset();
            resetAllVoices();
            return;

        case GestureCC:
            if (deferred.defer (index, value))
                return;

            gesture = attributeToInt (value);
            setGestureAxisText();
            // Sounding voices stop following events until they are started again, so a target from
            // the old gesture isn't mixed with values of the new one.
            resetAllVoices();
            // A new gesture replaces the user's default value, so code that sets both has to set
            // the gesture first.
            setInternalAttribute (DefaultValue, getDefaultValue (DefaultValue));
            channelValues.reset();
            return;

        case SmoothingTime: return setSmoothingTime (value);

        case DefaultValue:
            // The inverse of getAttribute: 6 in pitch mode gives 6 / 24 + 0.5 = 0.75. The clamp
            // keeps the stored value from 0 to 1.
            defaultValue = std::clamp (mode == Mode::PitchMode ? value / 24.0f + 0.5f : mode == Mode::PanMode ? value / 200.0f + 0.5f : value,
                                       0.0f, 1.0f);
            return;

        case SmoothedIntensity:
            smoothedIntensity = mode == Mode::PitchMode ? value / 12.0f : mode == Mode::PanMode ? value / 100.0f : value;
            // The base works with the normalised intensity, and isPlaying reads it from there.
            setIntensity (smoothedIntensity);
            return;

        default: return EnvelopeModulator::setInternalAttribute (index, value);
    }
}

void MPEModulator::setGestureAxisText()
{
    if (auto* table = getLookupTable())
        table->setXTextConverter (getGesture() == Gesture::Glide ? toBendValue : toMidiValue);
}

void MPEModulator::setSmoothingTime (float milliseconds)
{
    // exchange returns the previous time, so an unchanged value leaves the smoothers alone.
    if (smoothingTime.exchange (milliseconds) == milliseconds)
        return;

    // The monophonic state too, whatever the mode is now: a module switched or restored to it would otherwise not smooth.
    static_cast<MPEState&> (*monophonicState).smoother.setSmoothingTime (milliseconds);

    for (auto& state : states)
        static_cast<MPEState&> (*state).smoother.setSmoothingTime (milliseconds);
}

// Detaches the voices from incoming events: channel -1 matches no event, and inactive states are
// passed over. Targets and smoothers keep their values, so a sounding voice stays where it was
// heading.
void MPEModulator::resetAllVoices() noexcept
{
    for (auto& state : states)
    {
        auto& voice = static_cast<MPEState&> (*state);
        voice.midiChannel = -1;
        voice.isActive = false;
    }

    // The monophonic list keeps its one entry, without which the shared state would get no more
    // gestures.
    if (! isMonophonic())
        numActiveStates = 0;
}

void MPEModulator::resetToDefault()
{
    // The gesture goes first, since the default value set below depends on it. It is written
    // directly, so this path neither defers the change nor resets the voices.
    gesture = (int) getDefaultValue (GestureCC);
    setGestureAxisText();
    setInternalAttribute (DefaultValue, getDefaultValue (DefaultValue));
    setSmoothingTime (getDefaultValue (SmoothingTime));
    setInternalAttribute (SmoothedIntensity, getDefaultValue (SmoothedIntensity));

    if (auto* table = getLookupTable())
        table->reset();

    sendOtherChangeMessage (0);
}

//==============================================================================
void MPEModulator::mpeModeChanged (bool isEnabled)
{
    const auto isListed = getMpeData().isConnected (this);
    // Remembered for mpeModulatorAssigned, which is told about the connection but not about the
    // mode. The modulator runs only when MPE is on and it is connected.
    mpeEnabled = isEnabled;
    resetAllVoices();
    setBypassed (! (isEnabled && isListed), juce::dontSendNotification);
    sendOtherChangeMessage (0);
}

void MPEModulator::mpeModulatorAssigned (Processor* modulator, bool wasAssigned)
{
    // Listeners also hear of assignments of other modulators.
    if (modulator != this)
        return;

    setBypassed (! (mpeEnabled && wasAssigned), juce::sendNotification);
    sendOtherChangeMessage (0);
}

//==============================================================================
void MPEModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    EnvelopeModulator::prepareToPlay (sampleRate, samplesPerBlock);

    // The shared state is prepared in polyphonic mode too, since the mode can be switched without
    // another call to this method.
    static_cast<MPEState&> (*monophonicState).smoother.prepareToPlay (sampleRate);

    for (auto& state : states)
        static_cast<MPEState&> (*state).smoother.prepareToPlay (sampleRate);
}

void MPEModulator::handleVexaEvent (const VexaEvent& event)
{
    EnvelopeModulator::handleVexaEvent (event);
    auto* table = getLookupTable();
    const auto kind = getGesture();

    if (event.isNoteOn())
    {
        // startVoice gets only a voice index, so the channel and the velocity are kept here for
        // it.
        lastNoteOnChannel = event.getChannel();
        strikeValue = std::clamp ((float) event.getVelocity() / 127.0f, 0.0f, 1.0f);

        // A stroke is complete with the note-on, so it goes through the table here and startVoice
        // uses the result as the target. For a press the velocity stays as it is and scales the
        // start value.
        if (kind == Gesture::Stroke)
            strikeValue = table->getInterpolatedValue (strikeValue, juce::sendNotificationAsync);

        return;
    }

    float input;

    // Channel pressure keeps its value in both bytes of the event; polyphonic aftertouch only in the value byte.
    if (kind == Gesture::Press && event.isAftertouch())
        input = (float) event.getControllerValue() / 127.0f;
    else if (kind == Gesture::Slide && event.isController() && event.getControllerNumber() == slideController)
        input = (float) event.getControllerValue() / 127.0f;
    else if (kind == Gesture::Glide && event.isPitchWheel())
        input = ((float) (event.getPitchWheelValue() - 8192) / 2048.0f) * 0.5f + 0.5f;
    else if (kind == Gesture::Lift && event.isNoteOff())
        input = (float) event.getVelocity() / 127.0f;
    else
        return;

    // A glide spans 2048 steps to either side of the centre: a wheel value of 8192 gives 0.5,
    // 10240 gives 1 and 6144 gives 0. Wider bends are held at these ends.
    input = std::clamp (input, 0.0f, 1.0f);

    if (isMonophonic())
        input = channelValues.combine (kind, event.getChannel(), input);

    // The table comes after the combination, so its curve is applied to the winning finger and its
    // display shows that one.
    const auto value = table->getInterpolatedValue (input, juce::sendNotificationAsync);

    // Polyphonic voices follow only their own channel. A voice that stopVoice has made inactive
    // keeps its last target, so a lift has to arrive here before stopVoice is called.
    for (int i = 0; i < numActiveStates; ++i)
        if (auto* state = activeStates[(size_t) i]; state->isActive && (isMonophonic() || state->midiChannel == event.getChannel()))
            state->target = value;
}

float MPEModulator::startVoice (int voiceIndex)
{
    // A press starts in proportion to the velocity: a default value of 0.5 and a strike of 0.5
    // start at 0.25. Other gestures start at the default value itself.
    const auto startValue = defaultValue * (getGesture() == Gesture::Press ? strikeValue : 1.0f);
    auto* state = getVoiceState (voiceIndex);

    if (state == nullptr)
        return 0.0f;

    state->isReleasedAtZero = false;
    state->midiChannel = lastNoteOnChannel;
    // Only a stroke knows its target already; the others rest at the start value until their first
    // event.
    const auto target = getGesture() == Gesture::Stroke ? strikeValue : startValue;

    if (isMonophonic())
    {
        // Only the first of overlapping voices starts the shared state. Later ones leave the
        // running value alone unless retriggering is on, but each is counted so that reset knows
        // when the last one ends.
        if (monophonicVoiceCounter < 1)
        {
            state->isActive = true;
            state->smoother.resetToValue (startValue);
            state->target = target;
        }
        else if (shouldRetrigger())
        {
            state->smoother.resetToValue (startValue);
            state->target = startValue;
        }

        ++monophonicVoiceCounter;
        return startValue;
    }

    state->isActive = true;
    state->target = target;
    state->smoother.resetToValue (startValue);
    // Without smoothing the first sample is already at the target, so that is what isPlaying
    // should see before the first block.
    state->lastValue = smoothingTime > 0.0f ? startValue : target;

    // A voice started again without a reset is still listed, and a second entry would survive the
    // single removal in reset. When the list is full at 255 entries the voice still sounds but
    // gets no gestures.
    if (std::find (activeStates.begin(), activeStates.begin() + numActiveStates, state) == activeStates.begin() + numActiveStates
        && numActiveStates < 255)
        activeStates[(size_t) numActiveStates++] = state;

    return startValue;
}

void MPEModulator::stopVoice (int voiceIndex)
{
    // The shared state goes on until reset has counted down the last voice.
    if (isMonophonic())
        return;

    if (auto* state = getVoiceState (voiceIndex))
    {
        state->isActive = false;
        // Noted at the moment of release, since later events no longer change the target of this
        // voice.
        state->isReleasedAtZero = state->target == 0.0f;
    }
}

bool MPEModulator::isPlaying (int voiceIndex) const
{
    // A full-intensity gain modulator lets its voice end once a release gesture has brought it to nothing.
    const auto* state = getVoiceState (voiceIndex);
    // All conditions have to fail before the voice may end. A released voice whose target is 0
    // therefore goes on until calculateBlock has smoothed its last value down to exactly 0.
    return isMonophonic() || getIntensity() < 1.0f || state == nullptr || ! state->isReleasedAtZero || state->lastValue != 0.0f;
}

bool MPEModulator::removeFromActive (MPEState* state) noexcept
{
    for (int i = 0; i < numActiveStates; ++i)
    {
        if (activeStates[(size_t) i] == state)
        {
            // The last entry fills the gap, so the order changes: removing the first of A, B, C
            // leaves C, B. That is harmless because events go through the whole list.
            activeStates[(size_t) i] = activeStates[(size_t) --numActiveStates];
            return true;
        }
    }

    return false;
}

void MPEModulator::reset (int voiceIndex)
{
    if (isMonophonic())
    {
        // With two voices running, the first reset only lowers the count to 1 and the second
        // clears the state.
        if (monophonicVoiceCounter >= 2)
        {
            --monophonicVoiceCounter;
            return;
        }

        monophonicVoiceCounter = 0;
        auto& state = static_cast<MPEState&> (*monophonicState);
        state.isActive = false;
        state.target = 0.0f;
        // Forgets the fingers of the finished notes, so that an old maximum doesn't hold up the
        // next one.
        channelValues.reset();
        return;
    }

    if (auto* state = getVoiceState (voiceIndex))
    {
        // Taken out of the list before the voice is reused, so that startVoice can enter it again
        // with its new channel.
        removeFromActive (state);
        state->midiChannel = -1;
        state->isActive = false;
    }
}

void MPEModulator::calculateBlock (int startSample, int numSamples)
{
    auto* state = getVoiceState (getCurrentVoice());

    if (state == nullptr)
        return;

    auto* values = getCalculatedValues() + startSample;
    // Read once, so the whole block heads for one target.
    const auto target = state->target;

    for (int i = 0; i < numSamples; ++i)
        values[i] = state->smoother.smoothValue (target);

    // Needs at least one sample in the block. isPlaying compares this value with 0.
    state->lastValue = values[numSamples - 1];

    // Of several voices only the last started one shows its value, so the display doesn't jump
    // between them.
    if (isMonophonic() || getCurrentVoice() == getLastStartedVoice())
        setOutputValue (values[0]);

    pushPlotterValues (getCalculatedValues(), startSample, numSamples);
}

//==============================================================================
juce::ValueTree MPEModulator::exportAsValueTree() const
{
    auto tree = EnvelopeModulator::exportAsValueTree();

    // Written through getAttribute's units, so the values depend on the mode: a stored default of
    // 0.75 is saved as 6 in pitch mode.
    for (const auto index : { GestureCC, SmoothingTime, DefaultValue, SmoothedIntensity })
        saveAttribute (tree, index);

    tree.setProperty ("Table", const_cast<MPEModulator*> (this)->getLookupTable()->exportPoints(), nullptr);
    return tree;
}

void MPEModulator::restoreFromValueTree (const juce::ValueTree& tree)
{
    EnvelopeModulator::restoreFromValueTree (tree);

    // GestureCC has to stay first in this list, because setting it overwrites the default value,
    // which is then loaded after it.
    for (const auto index : { GestureCC, SmoothingTime, DefaultValue, SmoothedIntensity })
        loadAttribute (tree, index);

    // A state without a table leaves the current curve as it is.
    if (tree.hasProperty ("Table"))
        getLookupTable()->restorePoints (tree["Table"].toString());
}
} // namespace vexa
