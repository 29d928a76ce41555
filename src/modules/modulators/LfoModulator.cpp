/*
 * Produces one oscillator value per sample by walking a phase, counted in table points, through a
 * 512-point cycle. Settings and tempo changes are turned into an increment, a table pointer and
 * fade coefficients, which getNextValue then reads for each sample. Note-ons can restart the
 * phase, the step sequence and the fade, depending on legato and on the count of held keys.
 * calculateBlock fills the block first, then renders the two internal chains: the intensity is
 * applied to the same block, while a new frequency factor changes the increment for the next one.
 */
#include "modules/modulators/LfoModulator.h"

#include "base/tempo/TempoDivisions.h"
#include "core/controller/MainController.h"
#include "core/processors/modulators/ValueTextConverters.h"
#include "core/processors/registry/Constrainers.h"
#include "data/SliderPackData.h"
#include "data/Table.h"
#include "dsp/Signal.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace vexa
{
namespace
{
constexpr int tableSize = LfoModulator::tableSize;
// The fade curve aims this far beyond 1, at 1.3, so that it reaches 1 after a finite number of
// samples instead of only approaching it.
constexpr double fadeTargetRatio = 0.3;

/** The fixed waveforms, which every LFO shares, and the steps that the random waveform shows. */
struct SharedTables
{
    // The shapes are stored as the gain mode outputs them. getNextValue flips them with 1 - shape,
    // and the gain mode flips them back.
    SharedTables()
    {
        juce::Random generator;

        for (int i = 0; i < tableSize; ++i)
        {
            const auto x = (float) i;
            // Starts at its peak: point 0 is 1, point 128 is 0.5 and point 256 is 0.
            sine[(size_t) i] = 0.5f + 0.5f * std::cos (x * std::numbers::pi_v<float> / 256.0f);
            // Falls from 1 at point 0 to 0 at point 256, then rises to 255/256 at point 511, so
            // the wrap to point 0 has no jump.
            triangle[(size_t) i] = i < 256 ? 1.0f - x / 256.0f : x / 256.0f - 1.0f;
            saw[(size_t) i] = x / 512.0f;
            square[(size_t) i] = i < 256 ? 1.0f : 0.0f;
        }

        // Sixteen levels of 32 points fill the 512. They are for the display only; the random
        // values that are heard come from each LFO's own generator.
        for (int step = 0; step < 16; ++step)
            std::fill_n (randomDisplay.begin() + step * 32, 32, generator.nextFloat());
    }

    std::array<float, tableSize> sine, triangle, saw, square, randomDisplay;
};

const SharedTables& getSharedTables()
{
    // Built on the first call. The constructor of each LFO makes that call, so rendering finds the
    // tables ready.
    static const SharedTables tables;
    return tables;
}
} // namespace

LfoModulator::LfoModulator (MainController* controller, const juce::String& initialId, Mode initialMode)
    : TimeVariantModulator (controller, initialId, initialMode), ProcessorWithStaticExternalData (controller, 1, 1)
{
    addParameterIds ({ "Frequency", "FadeIn", "WaveFormType", "Legato", "TempoSync", "SmoothingTime", "NumSteps", "LoopEnabled",
                       "PhaseOffset", "SyncToMasterClock", "IgnoreNoteOn" });
    addEditorStates ({ "IntensityChainShown", "FrequencyChainShown" });

    modChains.add ({ this, "LFO Intensity Mod", ModChainEntry::Type::Normal, Mode::GainMode });
    modChains.add ({ this, "LFO Frequency Mod", ModChainEntry::Type::Normal, Mode::GainMode });

    // Both chains run as one voice, voice 0, for the whole LFO, and get the same constraint on
    // what may be added to them.
    for (auto& entry : modChains)
        entry.getChain()->getFactoryType()->setConstrainer (std::make_shared<NoGlobalEnvelopeConstrainer>());

    modChains[IntensityChain].getChain()->setTableValueConverter (
        [this] (float value) { return juce::String (juce::roundToInt (value * getIntensity() * 100.0f)) + "%"; });

    // Shared by the frequency chain and the custom table. At 2 Hz a value of 0.5 reads as 250 ms;
    // with tempo sync it reads as a percentage of the chosen note length.
    const auto timeText = [this] (float value)
    {
        if (tempoSync)
            return toPercentString (value) + " of " + TempoDivisions::getName (tempoIndex);

        // A frequency of 0 Hz, as a state without one restores, has no period to show.
        const auto milliseconds = 1.0 / frequency * value * 1000.0;

        // The negated comparison also catches not-a-number, which 0 Hz with a value of 0 gives
        // (infinity times zero). A plain "greater than" test would let it through to roundToInt.
        if (! (std::abs (milliseconds) < (double) std::numeric_limits<int>::max()))
            return juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e ms"));

        return juce::String (juce::roundToInt (milliseconds)) + " ms";
    };

    modChains[FrequencyChain].getChain()->setTableValueConverter (timeText);

    if (auto* table = getTable (0))
        table->setYTextConverter (timeText);

    // The waveform displays and the display buffer show the values from -1 to 1, and follow edits of the table and the steps.
    scaleFunction = [] (float x) { return 2.0f * x - 1.0f; };
    connectWaveformUpdaterToComplexUI (getTable (0), true);
    connectWaveformUpdaterToComplexUI (getSliderPack (0), true);
    connectWaveformUpdaterToComplexUI (getDisplayBuffer (0), true);

    random.setSeedRandomly();
    getSharedTables();
    // Needs the waveform setting and the table data, which both exist by now. It leaves
    // currentTable valid before the first display request or block.
    selectTable();
    updateFadeCoefficients();
    controller->addTempoListener (this);
}

// Undoes the registrations of the constructor one by one, so that neither the data objects nor the
// controller call an LFO that is gone.
LfoModulator::~LfoModulator()
{
    connectWaveformUpdaterToComplexUI (getTable (0), false);
    connectWaveformUpdaterToComplexUI (getSliderPack (0), false);
    connectWaveformUpdaterToComplexUI (getDisplayBuffer (0), false);
    getMainController()->removeTempoListener (this);
}

// The cast lets const methods such as getAttribute reach the pack. The result can be null, and
// callers check for it.
SliderPackData* LfoModulator::getSteps() const { return const_cast<LfoModulator*> (this)->getSliderPack (0); }

//==============================================================================
float LfoModulator::getAttribute (int index) const
{
    switch (index)
    {
        // One parameter stands for two stored values: the index of the note length while synced,
        // the rate in Hz otherwise. Whoever saves or restores it has to know TempoSync as well.
        case Frequency: return tempoSync ? (float) tempoIndex : frequency.load();
        case FadeIn: return fadeInTime;
        case WaveFormType: return (float) waveform;
        case Legato: return legato ? 1.0f : 0.0f;
        case TempoSync: return tempoSync ? 1.0f : 0.0f;
        case SmoothingTime: return smoothingTime;
        case NumSteps: return getSteps() != nullptr ? (float) getSteps()->getNumSliders() : 0.0f;
        case LoopEnabled: return loopEnabled ? 1.0f : 0.0f;
        case PhaseOffset: return phaseOffset;
        case SyncToMasterClock: return syncToMasterClock ? 1.0f : 0.0f;
        case IgnoreNoteOn: return ignoreNoteOn ? 1.0f : 0.0f;
        default: return 0.0f;
    }
}

float LfoModulator::getDefaultValue (int index) const
{
    switch (index)
    {
        // Follows the current sync setting: 8 is an index into the tempo divisions, 3 is a rate in
        // Hz.
        case Frequency: return tempoSync ? 8.0f : 3.0f;
        case FadeIn: return 1000.0f;
        case WaveFormType: return 1.0f;
        case Legato: return 1.0f;
        case SmoothingTime: return 5.0f;
        case NumSteps: return 16.0f;
        case LoopEnabled: return 1.0f;
        case TempoSync:
        case PhaseOffset:
        case SyncToMasterClock:
        case IgnoreNoteOn: return 0.0f;
        // An unknown index gives -1 here but 0 in getAttribute.
        default: return -1.0f;
    }
}

// Stores a setting and at once refreshes what is derived from it: the increment, the fade
// coefficients, the table pointer or the smoother. A new setting that feeds one of these needs the
// same call.
void LfoModulator::setInternalAttribute (int index, float value)
{
    switch (index)
    {
        case Frequency:
            // An infinite frequency would make the phase not a number.
            if (! std::isfinite (value))
                return;

            // Below the table the index is clamped; above it, it reads as a quarter note.
            if (tempoSync)
                tempoIndex = std::max (0, attributeToInt (value));
            else
                frequency = value;

            return updateIncrement();

        case FadeIn:
            // exchange returns the previous value, so the exponential and the logarithm are
            // computed only when the time really changes.
            if (fadeInTime.exchange (value) != value)
                updateFadeCoefficients();

            return;

        case WaveFormType:
            waveform = attributeToInt (value);
            selectTable();
            return triggerWaveformUpdate();

        case Legato: legato = value >= 0.5f; return;
        case TempoSync:
            // The rate in Hz and the tempo index are kept apart, so switching the sync off brings
            // back the former rate.
            tempoSync = value >= 0.5f;
            return updateIncrement();

        case SmoothingTime:
            smoothingTime = value;
            return smoother.setSmoothingTime (value);

        case NumSteps:
            // When the change is deferred nothing is touched here, because resizing the pack
            // replaces data that rendering reads.
            if (deferred.defer (index, value))
                return;

            // As many as the editor's knob offers: a pack as large as any number sent would take the memory with it.
            if (const auto count = std::clamp (attributeToInt (value), 1, maxNumSteps);
                getSteps() != nullptr && count != getSteps()->getNumSliders())
                getSteps()->setNumSliders (count);

            return;

        // Strictly above 0.5, unlike Legato and TempoSync, which an exact 0.5 switches on.
        case LoopEnabled: loopEnabled = value > 0.5f; return;
        case PhaseOffset:
            // Only restart reads the offset, so a new one is heard from the next restart on and
            // doesn't move the running phase.
            if (std::isfinite (value))
                phaseOffset = value;

            return;
        case SyncToMasterClock: syncToMasterClock = value > 0.5f; return;

        case IgnoreNoteOn:
            ignoreNoteOn = value > 0.5f;

            // From here on notes no longer restart the LFO, so it is put at its start position
            // once.
            if (ignoreNoteOn)
                restart();

            return;

        default: return;
    }
}

// Keeps the rule that currentTable is null only for the random waveform. getNextValue reads the
// pointer unchecked for the table shapes, so a null one there would crash.
void LfoModulator::selectTable() noexcept
{
    const auto& shared = getSharedTables();

    switch ((Waveform) waveform.load())
    {
        case Waveform::Triangle: currentTable = shared.triangle.data(); break;
        case Waveform::Saw: currentTable = shared.saw.data(); break;
        case Waveform::Square: currentTable = shared.square.data(); break;
        case Waveform::Random: currentTable = nullptr; break;
        // Without a custom table the sine stands in, which keeps the pointer valid.
        case Waveform::Custom: currentTable = getTable (0) != nullptr ? getTable (0)->getReadPointer() : shared.sine.data(); break;
        case Waveform::Sine:
        // The step sequence never reads the table in getNextValue; it gets the sine only so that
        // the pointer isn't null.
        case Waveform::Steps:
        default: currentTable = shared.sine.data(); break;
    }
}

//==============================================================================
float LfoModulator::getTempoFactor() const noexcept { return TempoDivisions::getFactor (tempoIndex); }

double LfoModulator::getCurrentFrequency() const noexcept
{
    auto bpm = getMainController()->getBpm();

    // A host without a usable tempo would otherwise cause a division by zero or a negative rate.
    if (bpm <= 0.0)
        bpm = 120.0;

    // The factor is the cycle's length in beats. At 120 bpm a factor of 1 lasts 0.5 s and gives 2
    // Hz; a factor of 4 gives 0.5 Hz.
    const auto cyclesPerSecond = tempoSync ? 1.0 / (60.0 / bpm * getTempoFactor()) : (double) frequency;
    return cyclesPerSecond * frequencyFactor;
}

void LfoModulator::updateIncrement() noexcept
{
    const auto sampleRate = getSampleRate();
    // Table points per sample: 3 Hz at 48000 Hz gives 3 / 48000 * 512 = 0.032. Before a sample
    // rate is known the increment is 0 and the phase stands still.
    increment = sampleRate > 0.0 ? getCurrentFrequency() / sampleRate * tableSize : 0.0;
}

void LfoModulator::updateFadeCoefficients() noexcept
{
    const auto sampleRate = std::max (0.0, getSampleRate());
    // The lower limit keeps the division below finite while the sample rate is still unknown.
    const auto numSamples = std::max (sampleRate * 0.001 * fadeInTime, 0.000001);

    // With these two values the recursion in getNextValue lands on 1 at its first step, whatever
    // the fade was before.
    if (fadeInTime == 0.0f)
    {
        fadeCoefficient = 0.0;
        fadeOffset = 1.0;
        return;
    }

    // In double precision, so that a long fade still ends on its sample.
    fadeCoefficient = std::exp (-std::log ((fadeTargetRatio + 1.0) / fadeTargetRatio) / numSamples);
    // Each sample computes fade = coefficient * fade + offset, which heads for 1.3. For 1000 ms at
    // 48000 Hz the coefficient to the power of 48000 is 0.3 / 1.3, so the fade is then 1.3 * (1 -
    // 0.3 / 1.3) = 1.
    fadeOffset = (1.0 - fadeCoefficient) * (fadeTargetRatio + 1.0);
}

// Puts the oscillator at its start position. The increment and the output smoother are left alone,
// so the output glides to the new position when a smoothing time is set.
void LfoModulator::restart() noexcept
{
    cycleIndex = 0;
    // -1 marks that no end value is held yet; getNextValue takes one when a sequence or a custom
    // table that doesn't loop has run out.
    heldEndValue = -1.0f;
    // The offset is a fraction of a cycle: 0.25 starts at point 128.
    phase = (double) phaseOffset * tableSize;

    if ((Waveform) waveform.load() == Waveform::Steps)
    {
        stepIndex = 0;

        if (auto* steps = getSteps())
        {
            // Steps are kept flipped, like the table shapes after 1 - shape, so that one set of
            // formulas serves all waveforms.
            stepValue = 1.0f - steps->getValue (0);
            steps->setDisplayedIndex (0);
        }
    }

    fadeValue = 0.0;
}

//==============================================================================
void LfoModulator::setBypassed (bool shouldBeBypassed, juce::NotificationType notification)
{
    // A count left over from before would make a legato LFO take the next note-on for an
    // overlapping one and not restart.
    keysHeld = 0;
    TimeVariantModulator::setBypassed (shouldBeBypassed, notification);
}

void LfoModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    TimeVariantModulator::prepareToPlay (sampleRate, samplesPerBlock);

    // A rate of -1 isn't a real one. The base class has seen it, but nothing here may be computed
    // from it.
    if (sampleRate == -1.0)
        return;

    modChains.prepareToPlay (sampleRate, samplesPerBlock);
    updateFadeCoefficients();
    updateIncrement();
    smoother.prepareToPlay (sampleRate);
    smoother.setSmoothingTime (smoothingTime);

    {
        // calculateBlock changes the same counters under this lock.
        const std::scoped_lock lock (displayLock);
        displayLimit = 10;
        displayCounter = 0;
    }

    random.setSeedRandomly();
}

// Restarts the LFO on note-ons and counts the held keys. In legato mode only the first key
// restarts: with two overlapping keys the second finds a count of 1, and the chains are stopped
// only when both are released.
void LfoModulator::handleVexaEvent (const VexaEvent& event)
{
    modChains.handleVexaEvent (event);

    if (event.isAllNotesOff())
    {
        keysHeld = 0;
    }
    else if (event.isNoteOn())
    {
        if ((! legato || keysHeld == 0) && ! ignoreNoteOn)
        {
            restart();
            // The chains have to start before their value is read, or the increment would use the
            // frequency factor of the previous note.
            modChains.startVoice (0);
            frequencyFactor = modChains[FrequencyChain].getLastConstantValue();
            updateIncrement();
        }

        ++keysHeld;
    }
    else if (event.isNoteOff())
    {
        // A note-off without its note-on must not take the count below 0, since the next legato
        // note would then not find it at 0.
        keysHeld = std::max (0, keysHeld - 1);

        if (! legato || keysHeld == 0)
            modChains.stopVoice (0);
    }
}

//==============================================================================
float LfoModulator::getNextValue() noexcept
{
    // The phase is never wrapped, so the cycle count and the table position need 64 bits.
    const auto position = (std::int64_t) phase;
    // Looks one increment ahead, so a new cycle is noticed on the last sample of the old one:
    // phase 511.9 with an increment of 0.2 already counts as cycle 1. floor keeps the count right
    // for negative phases too.
    const auto cycle = (std::int64_t) std::floor ((phase + increment) / tableSize);
    const auto isNewCycle = cycle != cycleIndex;
    cycleIndex = cycle;

    const auto kind = (Waveform) waveform.load();
    float value;

    if (kind == Waveform::Random)
    {
        if (isNewCycle)
            randomValue = random.nextFloat();

        value = randomValue;
    }
    else if (kind == Waveform::Steps)
    {
        auto* steps = getSteps();
        const auto numSteps = steps != nullptr ? steps->getNumSliders() : 1;
        value = stepValue;

        if (isNewCycle && steps != nullptr)
        {
            // Without looping the last step plays for its whole cycle, and its value is then held
            // until a restart clears heldEndValue.
            if (! loopEnabled && stepIndex == numSteps - 1)
            {
                if (heldEndValue == -1.0f)
                    heldEndValue = 1.0f - steps->getValue (numSteps - 1);

                value = stepValue = heldEndValue;
            }
            else
            {
                // Each step lasts one cycle, so 16 steps at 2 Hz take 8 seconds. The double modulo
                // keeps the index within the pack when the cycle count is negative.
                stepIndex = (int) (((cycle % numSteps) + numSteps) % numSteps);
                steps->setDisplayedIndex (stepIndex);
                const auto next = 1.0f - steps->getValue (stepIndex);
                // The sample of the change takes the midpoint, which softens the jump: from 0.2 to
                // 0.8 it gives 0.5 once.
                value = (stepValue + next) * 0.5f;
                stepValue = next;
            }
        }
    }
    else
    {
        float shape;

        // Only the custom table can play once; the fixed shapes repeat whatever LoopEnabled says.
        // The one-shot ends at point 511, because beyond it the interpolation would run back
        // towards point 0.
        if (loopEnabled || kind != Waveform::Custom || phase <= tableSize - 1)
        {
            const auto index = (size_t) (((position % tableSize) + tableSize) % tableSize);
            const auto fraction = (float) (phase - std::floor (phase));
            // Linear interpolation between neighbours: phase 10.25 takes three quarters of point
            // 10 and one quarter of point 11. Point 511 leads back to point 0.
            shape = juce::jmap (fraction, currentTable[index], currentTable[(index + 1) % tableSize]);
        }
        else
        {
            if (heldEndValue == -1.0f)
                heldEndValue = currentTable[tableSize - 1];

            shape = heldEndValue;
        }

        value = 1.0f - shape;
    }

    // The recursion is skipped only when there is no fade-in and the fade is complete. The clamp
    // is needed because the curve itself would go on to 1.3.
    if (fadeInTime != 0.0f || fadeValue < 1.0)
        fadeValue = std::clamp (fadeCoefficient * fadeValue + fadeOffset, 0.0, 1.0);
    else
        fadeValue = 1.0;

    const auto fade = (float) fadeValue;
    // For bipolar targets 0.5 is the middle, so the fade grows outwards from there.
    const auto centred = (1.0f - fade) * 0.5f + fade * value;
    float output;

    // Each mode fades in from the value that leaves its target unchanged: 1 for gain and for
    // unipolar aux, 0 for unipolar pitch and pan, 0.5 for bipolar modulation.
    switch (getMode())
    {
        case Mode::GainMode: output = 1.0f - fade * value; break;
        case Mode::PitchMode:
        case Mode::PanMode: output = isBipolar() ? centred : fade * value; break;
        case Mode::AuxMode: output = isBipolar() ? centred : 1.0f - fade * value; break;
        default: output = value; break;
    }

    output = smoother.smoothValue (output);
    // Advanced after the value is taken, so the first sample after a restart plays exactly the
    // offset position.
    phase += increment;
    lastValue = output;
    return output;
}

void LfoModulator::calculateBlock (int startSample, int numSamples)
{
    // A null pointer is legitimate only for the random waveform; for another one it is fetched
    // before the loop below reads it.
    if (currentTable == nullptr && (Waveform) waveform.load() != Waveform::Random)
        selectTable();

    auto* values = getCalculatedValues() + startSample;

    for (int i = 0; i < numSamples; ++i)
        values[i] = getNextValue();

    // Rendering must not wait: if prepareToPlay holds the lock, this block merely skips the
    // display. Once prepared, every tenth block that gets the lock updates it.
    if (displayLock.try_lock())
    {
        if (++displayCounter >= displayLimit)
        {
            displayCounter = 0;

            if ((Waveform) waveform.load() == Waveform::Custom)
                if (auto* table = getTable (0))
                    table->sendDisplayIndexMessage (! loopEnabled && phase >= tableSize
                                                        ? 1.0f
                                                        : (float) ((std::int64_t) phase % tableSize) / (float) tableSize);
        }

        displayLock.unlock();
    }

    modChains.renderSingleVoice (startSample, numSamples);

    frequencyCounter += numSamples;

    // The frequency chain is read about every 4096 samples, so with blocks of 512 on every eighth.
    // The remainder is kept so that uneven block sizes don't stretch the interval.
    if (frequencyCounter >= 4096)
    {
        frequencyCounter %= 4096;
        frequencyFactor = modChains[FrequencyChain].getValueAt (startSample);
        updateIncrement();
    }

    const auto& intensity = modChains[IntensityChain];
    const auto isOffset = getMode() == Mode::PitchMode || getMode() == Mode::PanMode;
    const auto centres = (isOffset || getMode() == Mode::AuxMode) && isBipolar();

    // An intensity of constant 1 would change nothing, so the loop is skipped.
    if (intensity.getReadPointer (startSample) != nullptr || intensity.getConstantValue() != 1.0f)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto u = intensity.getValueAt (startSample + i);
            auto& out = values[i];

            // Scales towards the same neutral values as the fade. An intensity of 0.5 turns 0.2
            // into 0.35 when bipolar, 0.1 for unipolar pitch or pan, and 0.6 for gain.
            if (centres)
                out = (1.0f - u) * 0.5f + u * out;
            else if (isOffset)
                out = u * out;
            else
                out = u * out + (1.0f - u);
        }
    }

    // A plotter connected to this LFO shows what it gives its chain, before its own intensity.
    pushPlotterValues (getCalculatedValues(), startSample, numSamples);
}

//==============================================================================
void LfoModulator::tempoChanged (double) { updateIncrement(); }

void LfoModulator::onTransportChange (bool isPlaying, double position)
{
    if (isPlaying)
        alignPhase (position);
}

void LfoModulator::onResync (double position) { alignPhase (position); }

void LfoModulator::alignPhase (double position) noexcept
{
    // The host position can only be mapped to a phase when the cycle is a note length and the user
    // wants it aligned.
    if (! syncToMasterClock || ! tempoSync)
        return;

    const auto factor = (double) getTempoFactor();
    // The position within the current note length becomes a table point: position 5 with a factor
    // of 2 leaves 1, half a cycle, so 256. cycleIndex isn't changed, so a jump to another cycle
    // counts as a new one on the next sample.
    phase = std::round (std::fmod (position, factor) / factor * tableSize);
}

LfoModulator::WaveformTable LfoModulator::getWaveformTableValues (int)
{
    const auto kind = (Waveform) waveform.load();

    // Shows the shared example steps, since the real values are drawn while playing.
    if (kind == Waveform::Random)
        return { getSharedTables().randomDisplay, 1.0f };

    if (kind == Waveform::Steps)
    {
        if (auto* steps = getSteps())
        {
            const auto numSteps = steps->getNumSliders();

            // Spreads the steps evenly over the 512 points: with 4 steps, point 128 is the first
            // of step 1. The values aren't flipped here, unlike stepValue.
            for (int i = 0; i < tableSize; ++i)
                stepDisplay[(size_t) i] = steps->getValue (std::min (numSteps - 1, (int) ((float) i / tableSize * (float) numSteps)));
        }

        return { stepDisplay, 1.0f };
    }

    if (currentTable == nullptr)
        selectTable();

    return { std::span<const float> (currentTable, (size_t) tableSize), 1.0f };
}

//==============================================================================
juce::ValueTree LfoModulator::exportAsValueTree() const
{
    auto tree = TimeVariantModulator::exportAsValueTree();

    // Frequency is written as getAttribute reads it, so it is a tempo index when synced. The key
    // "WaveformType" is spelled differently from the parameter id and has to match the one in
    // restoreFromValueTree.
    for (const auto& [key, index] : { std::pair ("Frequency", Frequency), { "FadeIn", FadeIn }, { "WaveformType", WaveFormType },
                                      { "Legato", Legato }, { "TempoSync", TempoSync }, { "SmoothingTime", SmoothingTime },
                                      { "LoopEnabled", LoopEnabled }, { "PhaseOffset", PhaseOffset },
                                      { "SyncToMasterClock", SyncToMasterClock }, { "IgnoreNoteOn", IgnoreNoteOn } })
        tree.setProperty (key, getAttribute (index), nullptr);

    auto* self = const_cast<LfoModulator*> (this);

    if (auto* table = self->getTable (0))
        tree.setProperty ("CustomWaveform", table->exportPoints(), nullptr);

    if (auto* steps = getSteps())
        tree.setProperty ("StepData", steps->toBase64(), nullptr);

    return tree;
}

void LfoModulator::restoreFromValueTree (const juce::ValueTree& tree)
{
    TimeVariantModulator::restoreFromValueTree (tree);

    const auto load = [&] (const char* key, int index, float valueIfMissing)
    { setInternalAttribute (index, tree.getProperty (key, valueIfMissing)); };

    // Has to come before Frequency, which is stored as an index or in Hz depending on this switch.
    // In the other order a saved index of 8 could end up as 8 Hz.
    load ("TempoSync", TempoSync, 0.0f);
    load ("Frequency", Frequency, 0.0f);
    load ("FadeIn", FadeIn, 0.0f);
    load ("WaveformType", WaveFormType, 0.0f);
    load ("Legato", Legato, 0.0f);
    load ("PhaseOffset", PhaseOffset, getDefaultValue (PhaseOffset));
    load ("SyncToMasterClock", SyncToMasterClock, getDefaultValue (SyncToMasterClock));
    load ("IgnoreNoteOn", IgnoreNoteOn, getDefaultValue (IgnoreNoteOn));
    load ("SmoothingTime", SmoothingTime, 0.0f);

    // A state without this property keeps the current setting.
    if (tree.hasProperty ("LoopEnabled"))
        load ("LoopEnabled", LoopEnabled, 1.0f);

    if (auto* table = getTable (0); table != nullptr && tree.hasProperty ("CustomWaveform"))
        table->restorePoints (tree["CustomWaveform"].toString());

    if (auto* steps = getSteps())
        steps->fromBase64 (tree.getProperty ("StepData", "").toString());

    // Fetches the pointer again now that the points of the custom table have been restored.
    selectTable();
}
} // namespace vexa
