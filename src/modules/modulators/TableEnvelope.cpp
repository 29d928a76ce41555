/*
 * Renders envelopes whose attack and release are read from two lookup tables. startVoice chooses
 * the phase and takes the speed factors of the voice from the two chains, step advances one
 * sample, and calculateBlock runs step over the block and refreshes the display. A position from 0
 * to 512 counts through whichever table is running, so a time is turned into a position step per
 * sample. These steps are shared by all voices, while position, phase and factors belong to the
 * state.
 */
#include "modules/modulators/TableEnvelope.h"

namespace vexa
{
namespace
{
// tableLength is the range of the position counter. glideStep is the change per sample while
// gliding, so a glide over the full range takes about 200 samples, whatever the attack time or the
// sample rate.
constexpr float tableLength = 512.0f, glideStep = 0.005f;
} // namespace

// The two factors multiply the shared steps, so larger means faster. The position serves attack
// and release in turn and has to be zeroed before each.
struct TableEnvelope::State final : ModulatorState
{
    using ModulatorState::ModulatorState;

    float value = 0.0f, attackFactor = 1.0f, releaseFactor = 1.0f, releaseStart = 1.0f, position = 0.0f;
    Phase phase = Phase::Idle;
};

TableEnvelope::TableEnvelope (MainController* controller, const juce::String& initialId, int numVoices, Mode initialMode, float attackMs,
                              float releaseMs)
    : EnvelopeModulator (controller, initialId, numVoices, initialMode), LookupTableProcessor (controller, 2), attackTime (attackMs),
      releaseTime (releaseMs)
{
    addParameterIds ({ "Attack", "Release" });
    addEditorStates ({ "AttackChainShown", "ReleaseChainShown" });

    if (auto* release = getLookupTable (ReleaseTable))
    {
        // step multiplies this table by the level at which the release began, so a shape falling
        // from 1 to 0 carries on from that level without a jump.
        juce::Array<Table::GraphPoint> fall;
        fall.add (Table::GraphPoint { 0.0f, 1.0f, 0.5f }, Table::GraphPoint { 1.0f, 0.0f, 0.5f });
        release->setGraphPoints (fall);
    }

    const auto timeText = [this] (std::atomic<float>& time)
    {
        // The time is captured by reference, so the text follows later changes: 0.25 at 20 ms
        // reads "5 ms". The converter may outlive the envelope, so the weak reference is tested
        // before the time is read.
        return [weakThis = juce::WeakReference<EnvelopeModulator> (this), &time] (float x)
        { return weakThis != nullptr ? juce::String (juce::roundToInt (x * time)) + " ms" : juce::String(); };
    };

    getLookupTable (AttackTable)->setXTextConverter (timeText (attackTime));
    getLookupTable (ReleaseTable)->setXTextConverter (timeText (releaseTime));

    createStates();
    // The order matters: startVoice takes the attack factor from chain 0 and the release factor
    // from chain 1.
    modChains.add ({ this, "AttackTime Modulation", ModChainEntry::Type::Normal, Mode::GainMode });
    modChains.add ({ this, "ReleaseTime Modulation", ModChainEntry::Type::Normal, Mode::GainMode });
    modChains[0].getChain()->setTableValueConverter (timeText (attackTime));
    modChains[1].getChain()->setTableValueConverter (timeText (releaseTime));
}

std::unique_ptr<EnvelopeModulator::ModulatorState> TableEnvelope::createSubclassedState (int voiceIndex) const
{
    return std::make_unique<State> (voiceIndex);
}

float TableEnvelope::getAttribute (int index) const
{
    switch (index)
    {
        case Attack: return attackTime;
        case Release: return releaseTime;
        default: return index < EnvelopeModulator::numParameters ? EnvelopeModulator::getAttribute (index) : -1.0f;
    }
}

float TableEnvelope::getDefaultValue (int index) const
{
    if (index == Attack || index == Release)
        return 20.0f;

    return index < EnvelopeModulator::numParameters ? EnvelopeModulator::getDefaultValue (index) : -1.0f;
}

float TableEnvelope::stepFor (float milliseconds) const noexcept
{
    // At 44100 Hz, 20 ms are 882 samples, which gives a step of about 0.58. A time of 0 gives the
    // full length, so the table is passed in one sample.
    const auto numSamples = milliseconds * (float) getSampleRate() / 1000.0f;
    return numSamples != 0.0f ? tableLength / numSamples : tableLength;
}

void TableEnvelope::setInternalAttribute (int index, float value)
{
    if (index == Attack)
    {
        attackTime = value;
        // Voices already in their attack change speed at once, since step reads this value for
        // each sample.
        attackStep = stepFor (value);
    }
    else if (index == Release)
    {
        releaseTime = value;
        releaseStep = stepFor (value);
    }
    else
    {
        EnvelopeModulator::setInternalAttribute (index, value);
    }
}

void TableEnvelope::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    EnvelopeModulator::prepareToPlay (sampleRate, samplesPerBlock);
    modChains.prepareToPlay (sampleRate, samplesPerBlock);

    if (samplesPerBlock > 0)
    {
        // Counts blocks between ruler updates, for about 30 updates a second: 44100 Hz with 512
        // samples gives 2.87, so 3. Large blocks would round to 0, hence the minimum of 1.
        updateInterval = std::max (1, juce::roundToInt (sampleRate / samplesPerBlock / 30.0));
        blockCounter = 0;
    }

    // Setting the unchanged times again recomputes the steps for the new sample rate.
    setInternalAttribute (Attack, attackTime);
    setInternalAttribute (Release, releaseTime);
}

void TableEnvelope::handleVexaEvent (const VexaEvent& event)
{
    EnvelopeModulator::handleVexaEvent (event);
    modChains.handleVexaEvent (event);
}

//==============================================================================
float TableEnvelope::startVoice (int voiceIndex)
{
    auto& state = getState<State> (voiceIndex);
    const auto isFirstKey = getNumPressedKeys() == 1;

    // A further key in monophonic mode without retrigger skips all this, and the running phase
    // simply continues.
    if (! isMonophonic() || shouldRetrigger() || isFirstKey)
    {
        for (auto& chain : modChains)
            chain.startVoice (voiceIndex);

        // A chain value of 0.5 gives a factor of 2 and so half the time. The lower limit of 0.001
        // avoids a division by zero and caps the factor at about 1000.
        state.attackFactor = 1.0f / std::max (modChains[0].getLastConstantValue(), 0.001f);
        state.releaseFactor = 1.0f / std::max (modChains[1].getLastConstantValue(), 0.001f);
        state.position = 0.0f;

        // A factor above 998 means a chain value at or near the lower limit, which is treated like
        // an attack time of 0.
        if (attackTime == 0.0f || state.attackFactor > 998.0f)
        {
            state.phase = Phase::Sustain;
            state.value = 1.0f;
        }
        else
        {
            // When other keys are held, the shared envelope glides from its present level to the
            // start of the attack table instead of jumping there.
            state.phase = ! isMonophonic() || isFirstKey ? Phase::Attack : Phase::RetriggerGlide;
        }
    }

    // This already takes the first step, so calculateBlock continues from the one after it.
    return step (state);
}

void TableEnvelope::stopVoice (int voiceIndex)
{
    if (isMonophonic() && getNumPressedKeys() != 0)
        return;

    auto& state = getState<State> (voiceIndex);
    // A key released at 0.6 during the attack falls from 0.6, not from 1.
    state.releaseStart = state.value;
    state.position = 0.0f;
    state.phase = Phase::Release;
}

void TableEnvelope::reset (int voiceIndex)
{
    if (isMonophonic())
        return;

    auto& state = getState<State> (voiceIndex);
    state.phase = Phase::Idle;
    state.value = 0.0f;

    // Nothing renders the ended voice again, so its meter and the rulers would keep showing where it stopped.
    setDisplayValues ({});

    for (auto index : { AttackTable, ReleaseTable })
        if (auto* table = getLookupTable (index))
            table->sendDisplayIndexMessage (0.0f);
}

bool TableEnvelope::isPlaying (int voiceIndex) const { return isMonophonic() || getState<State> (voiceIndex).phase != Phase::Idle; }

TableEnvelope::Phase TableEnvelope::getPhase (int voiceIndex) const noexcept { return getState<State> (voiceIndex).phase; }

float TableEnvelope::step (State& state) noexcept
{
    auto* attack = getLookupTable (AttackTable);
    auto* release = getLookupTable (ReleaseTable);

    switch (state.phase)
    {
        case Phase::Attack:
            // The table is read before the position moves, so an attack begins with the table's
            // first value.
            state.value = attack->getInterpolatedValue (state.position / tableLength);
            state.position += state.attackFactor * attackStep;

            if (state.position >= tableLength)
            {
                state.position = 0.0f;

                // A table that falls to nothing at its end is a percussive shape, which goes straight on into its release.
                if (! isMonophonic() && attack->getReadPointer()[SampleLookupTable::tableSize - 1] <= 0.01f)
                {
                    // stopVoice keeps the value just read as the release level, so the hold at 1
                    // is skipped.
                    stopVoice (state.voiceIndex);
                    return state.value;
                }

                state.phase = Phase::Sustain;
                state.value = 1.0f;
            }

            break;

        case Phase::RetriggerGlide:
        {
            const auto target = attack->getInterpolatedValue (0.0);
            const auto rises = state.value < target;
            state.value += rises ? glideStep : -glideStep;

            // Tested in the direction of travel, because a step can pass the target. If both were
            // equal at the start, the first step down already counts as arrival. startVoice has
            // zeroed the position, so the attack then runs from its beginning.
            if (rises ? state.value >= target : state.value <= target)
            {
                state.value = std::clamp (target, 0.0f, 1.0f);
                state.phase = Phase::Attack;
            }

            break;
        }

        case Phase::Release:
            state.position += state.releaseFactor * releaseStep;

            if (state.position < tableLength)
            {
                // A release begun at 0.8 gives 0.4 where the table reads 0.5.
                state.value = release->getInterpolatedValue (state.position / tableLength) * state.releaseStart;
            }
            else
            {
                state.phase = Phase::Idle;
                state.value = 0.0f;
            }

            break;

        case Phase::Sustain:
        case Phase::Idle: break;
    }

    return state.value;
}

void TableEnvelope::calculateBlock (int startSample, int numSamples)
{
    auto& state = getState<State> (isMonophonic() ? 0 : getCurrentVoice());
    auto* values = getCalculatedValues() + startSample;

    for (int i = 0; i < numSamples; ++i)
        values[i] = step (state);

    if (isPlotted())
    {
        setOutputValue (values[0]);

        if (++blockCounter >= updateInterval)
        {
            blockCounter = 0;
            updateRulers (state);
        }
    }

    // A plotter connected to this envelope shows the voice started last, before the envelope's intensity.
    pushPlotterValues (getCalculatedValues(), startSample, numSamples);
}

void TableEnvelope::updateRulers (const State& state)
{
    const auto position = state.position / tableLength;
    float attackRuler = 0.0f, releaseRuler = 0.0f;

    switch (state.phase)
    {
        case Phase::Attack:
        // The position stays at 0 during the glide, so the attack ruler waits at the start of the
        // table.
        case Phase::RetriggerGlide: attackRuler = position; break;
        case Phase::Sustain: attackRuler = 1.0f; break;
        case Phase::Release:
            attackRuler = 1.0f;
            releaseRuler = position;
            break;
        case Phase::Idle: break;
    }

    getLookupTable (AttackTable)->sendDisplayIndexMessage (attackRuler);
    getLookupTable (ReleaseTable)->sendDisplayIndexMessage (releaseRuler);
}

//==============================================================================
juce::ValueTree TableEnvelope::exportAsValueTree() const
{
    auto tree = EnvelopeModulator::exportAsValueTree();
    saveAttribute (tree, Attack);
    saveAttribute (tree, Release);

    auto* self = const_cast<TableEnvelope*> (this);
    tree.setProperty ("AttackTableData", self->getLookupTable (AttackTable)->exportPoints(), nullptr);
    tree.setProperty ("ReleaseTableData", self->getLookupTable (ReleaseTable)->exportPoints(), nullptr);
    return tree;
}

void TableEnvelope::restoreFromValueTree (const juce::ValueTree& tree)
{
    EnvelopeModulator::restoreFromValueTree (tree);
    loadAttribute (tree, Attack);
    loadAttribute (tree, Release);

    // A tree without this property leaves the table as it is, and the same goes for the release.
    if (tree.hasProperty ("AttackTableData"))
        getLookupTable (AttackTable)->restorePoints (tree["AttackTableData"].toString());

    if (tree.hasProperty ("ReleaseTableData"))
        getLookupTable (ReleaseTable)->restorePoints (tree["ReleaseTableData"].toString());
}
} // namespace vexa
