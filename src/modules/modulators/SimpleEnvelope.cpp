/*
 * Renders an attack, hold and release envelope for each voice, or one shared envelope in
 * monophonic mode. startVoice fixes the attack rates and the stage, tick moves the value by one
 * sample and changes the stage on arrival, and calculateBlock fills the block from it. Attack
 * rates live in the voice state because the chain scales them per voice, while the release rates
 * are shared and follow the parameters. All rates depend on the sample rate, so prepareToPlay has
 * to come before the first voice.
 */
#include "modules/modulators/SimpleEnvelope.h"

#include "modules/modulators/EnvelopeRates.h"

namespace vexa
{
// Linear mode uses attackStep, exponential mode uses attackCoef and attackOffset. With the initial
// values either curve reaches 1 from 0 in one sample: 0 + 1, or 0 * 0 + 1.
struct SimpleEnvelope::State final : ModulatorState
{
    using ModulatorState::ModulatorState;

    float value = 0.0f, attackStep = 1.0f, attackCoef = 0.0f, attackOffset = 1.0f;
    Stage stage = Stage::Idle;
};

SimpleEnvelope::SimpleEnvelope (MainController* controller, const juce::String& initialId, int numVoices, Mode initialMode)
    : EnvelopeModulator (controller, initialId, numVoices, initialMode)
{
    addParameterIds ({ "Attack", "Release", "LinearMode" });
    addEditorStates ({ "AttackChainShown" });
    createStates();
    modChains.add ({ this, "Attack Time Modulation", ModChainEntry::Type::VoiceStartOnly, Mode::GainMode });
}

std::unique_ptr<EnvelopeModulator::ModulatorState> SimpleEnvelope::createSubclassedState (int voiceIndex) const
{
    return std::make_unique<State> (voiceIndex);
}

float SimpleEnvelope::getAttribute (int index) const
{
    switch (index)
    {
        case Attack: return attackTime;
        case Release: return releaseTime;
        case LinearMode: return linearMode ? 1.0f : 0.0f;
        // Attack is numbered from the base class's numParameters, so lower indices belong to the
        // base class and unknown higher ones give -1.
        default: return index < EnvelopeModulator::numParameters ? EnvelopeModulator::getAttribute (index) : -1.0f;
    }
}

float SimpleEnvelope::getDefaultValue (int index) const
{
    switch (index)
    {
        case Attack: return 5.0f;
        case Release: return 10.0f;
        case LinearMode: return 1.0f;
        default: return index < EnvelopeModulator::numParameters ? EnvelopeModulator::getDefaultValue (index) : -1.0f;
    }
}

void SimpleEnvelope::setInternalAttribute (int index, float value)
{
    switch (index)
    {
        // No rates are computed here: a voice already in its attack keeps its speed, and the new
        // time counts from the next startVoice. Negative times become 0.
        case Attack: attackTime = std::max (0.0f, value); break;
        case Release:
            releaseTime = std::max (0.0f, value);
            updateReleaseRates();
            break;
        case LinearMode:
            linearMode = value > 0.5f;
            updateReleaseRates();
            break;
        default: EnvelopeModulator::setInternalAttribute (index, value); break;
    }
}

void SimpleEnvelope::updateReleaseRates() noexcept
{
    const auto sampleRate = getSampleRate();
    releaseStep = EnvelopeRates::linearStep (releaseTime, sampleRate);

    if (linearMode)
    {
        releaseCoef = 0.0f;
        releaseOffset = 1.0f;
    }
    else
    {
        releaseCoef = EnvelopeRates::exponentialCoefficient (releaseTime, sampleRate, EnvelopeRates::releaseRatio);
        // The recursion settles at -releaseRatio rather than at 0, so the curve crosses its end
        // threshold instead of creeping towards it. With a coefficient of 0.5 and a ratio of 0.1,
        // for instance, the offset is -0.05 and the value runs 1, 0.45, 0.175, 0.0375, where tick
        // ends it.
        releaseOffset = (1.0f - releaseCoef) * -EnvelopeRates::releaseRatio;
    }
}

void SimpleEnvelope::setAttackRates (State& state, float attackMilliseconds) const noexcept
{
    if (linearMode)
    {
        state.attackStep = EnvelopeRates::linearStep (attackMilliseconds, getSampleRate());
    }
    else
    {
        state.attackCoef = EnvelopeRates::exponentialCoefficient (attackMilliseconds, getSampleRate(), EnvelopeRates::attackRatio);
        // Aims above 1, at 1 + attackRatio, so that the curve reaches 1 in finite time. With a
        // coefficient of 0.5 and a ratio of 0.3, for instance, the offset is 0.65 and the value
        // runs 0, 0.65, 0.975, then past 1, where tick clamps it.
        state.attackOffset = (1.0f - state.attackCoef) * (1.0f + EnvelopeRates::attackRatio);
    }
}

void SimpleEnvelope::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    EnvelopeModulator::prepareToPlay (sampleRate, samplesPerBlock);
    setInternalAttribute (Attack, attackTime);
    // Setting the unchanged time again recomputes the release rates for the new sample rate.
    setInternalAttribute (Release, releaseTime);
    modChains.prepareToPlay (sampleRate, samplesPerBlock);
}

void SimpleEnvelope::handleVexaEvent (const VexaEvent& event)
{
    EnvelopeModulator::handleVexaEvent (event);
    modChains.handleVexaEvent (event);
}

//==============================================================================
float SimpleEnvelope::startVoice (int voiceIndex)
{
    // Legato: a further key pressed while others are held leaves the shared stage and value alone.
    if (isMonophonic() && ! shouldRetrigger() && getNumPressedKeys() != 1)
        return getState<State> (voiceIndex).value;

    auto& state = getState<State> (voiceIndex);

    // A voice that is reused while still sounding has to drop to 0 first, or its attack would
    // begin at the old level.
    if (! isMonophonic() && state.stage != Stage::Idle)
        reset (voiceIndex);

    auto factor = 1.0f;
    auto& chain = *modChains.getChain (0);

    if (chain.hasActiveVoiceStartMods())
    {
        // The chain has to start the voice before its value is read. A value of 0.5 turns an
        // attack of 20 ms into 10 ms.
        chain.startVoice (voiceIndex);
        factor = chain.getConstantVoiceValue (voiceIndex);
    }

    const auto attack = factor * attackTime;
    setAttackRates (state, attack);

    // A monophonic envelope starts its attack from wherever it is.
    state.stage = isMonophonic() && shouldRetrigger() ? Stage::Retrigger : Stage::Attack;
    return attack <= 0.0f ? 1.0f : 0.0f;
}

void SimpleEnvelope::stopVoice (int voiceIndex)
{
    // The shared envelope is released only when the last key goes up.
    if (isMonophonic() && getNumPressedKeys() != 0)
        return;

    getState<State> (voiceIndex).stage = Stage::Release;
}

void SimpleEnvelope::reset (int voiceIndex)
{
    // The shared state serves all voices, so the end of one must not silence the others.
    if (isMonophonic())
        return;

    auto& state = getState<State> (voiceIndex);
    state.stage = Stage::Idle;
    state.value = 0.0f;
}

bool SimpleEnvelope::isPlaying (int voiceIndex) const { return isMonophonic() || getState<State> (voiceIndex).stage != Stage::Idle; }

SimpleEnvelope::Stage SimpleEnvelope::getStage (int voiceIndex) const noexcept { return getState<State> (voiceIndex).stage; }

float SimpleEnvelope::tick (State& state) const noexcept
{
    // Retrigger lasts only until the next rendered sample, then the attack goes on from the
    // current value.
    if (state.stage == Stage::Retrigger)
        state.stage = Stage::Attack;

    if (state.stage == Stage::Attack)
    {
        state.value = linearMode ? state.value + state.attackStep : state.attackCoef * state.value + state.attackOffset;

        // Steps seldom land exactly on 1, so an overshoot such as 0.98 + 0.05 is cut back to 1
        // before the hold.
        if (state.value >= 1.0f)
        {
            state.value = 1.0f;
            state.stage = Stage::Sustain;
        }
    }
    else if (state.stage == Stage::Release)
    {
        state.value = linearMode ? state.value - releaseStep : releaseCoef * state.value + releaseOffset;

        if (state.value <= (linearMode ? 0.0f : EnvelopeRates::releaseRatio))
        {
            state.value = 0.0f;
            state.stage = Stage::Idle;
        }
    }

    return state.value;
}

void SimpleEnvelope::calculateBlock (int startSample, int numSamples)
{
    auto& state = getState<State> (isMonophonic() ? 0 : getCurrentVoice());
    auto* values = getCalculatedValues() + startSample;

    // tick would not change the value in these two stages, so the block is filled at once. A stage
    // that ends inside the loop below needs no special care, as tick then repeats the held value.
    if (state.stage == Stage::Sustain || state.stage == Stage::Idle)
        std::fill_n (values, numSamples, state.stage == Stage::Sustain ? 1.0f : 0.0f);
    else
        for (int i = 0; i < numSamples; ++i)
            values[i] = tick (state);

    if (isPlotted())
        setOutputValue (values[0]);

    // A plotter connected to this envelope shows the voice started last, before the envelope's intensity.
    pushPlotterValues (getCalculatedValues(), startSample, numSamples);
}

//==============================================================================
juce::ValueTree SimpleEnvelope::exportAsValueTree() const
{
    auto tree = EnvelopeModulator::exportAsValueTree();

    for (const auto index : { Attack, Release, LinearMode })
        saveAttribute (tree, index);

    return tree;
}

void SimpleEnvelope::restoreFromValueTree (const juce::ValueTree& tree)
{
    EnvelopeModulator::restoreFromValueTree (tree);
    loadAttribute (tree, Attack);
    loadAttribute (tree, Release);
    loadAttribute (tree, LinearMode, 1.0f);
}
} // namespace vexa
