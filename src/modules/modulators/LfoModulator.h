#pragma once

#include "base/tempo/TempoListener.h"
#include "core/processors/data/ProcessorWithExternalData.h"
#include "core/processors/modulators/ModChainList.h"
#include "core/processors/modulators/TimeVariantModulator.h"
#include "data/WaveformBroadcaster.h"
#include "dsp/Smoother.h"
#include "modules/DeferredAttributes.h"

namespace vexa
{
/** The low-frequency oscillator: a 512-point waveform, a random value per cycle, the user's table or a step sequence, free
    running or restarted by notes, in Hz or synced to the tempo, with a fade-in after each restart and a smoothed output.
    Two internal chains scale its output and its frequency. One table, one slider pack and a display buffer are its data.
*/
class LfoModulator final : public TimeVariantModulator,
                           public TempoListener,
                           public ProcessorWithStaticExternalData,
                           public WaveformBroadcaster
{
public:
    static constexpr auto typeId = "LFO";

    enum Parameters
    {
        Frequency = 0,
        FadeIn,
        WaveFormType,
        Legato,
        TempoSync,
        SmoothingTime,
        NumSteps,
        LoopEnabled,
        PhaseOffset,
        SyncToMasterClock,
        IgnoreNoteOn,
        numParameters
    };

    enum class Waveform
    {
        Sine = 1,
        Triangle,
        Saw,
        Square,
        Random,
        Custom,
        Steps
    };

    enum InternalChains
    {
        IntensityChain = 0,
        FrequencyChain,
        numInternalChains
    };

    static constexpr int tableSize = 512, maxNumSteps = 128;

    LfoModulator (MainController*, const juce::String& id, Mode);
    ~LfoModulator() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A LFO Modulator modulates the signal with a low frequency"; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    int getNumChildProcessors() const override { return numInternalChains; }
    int getNumInternalChains() const override { return numInternalChains; }
    Processor* getChildProcessor (int index) const override { return modChains.getChain (index); }

    void setBypassed (bool shouldBeBypassed, juce::NotificationType = juce::dontSendNotification) override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void handleVexaEvent (const VexaEvent&) override;
    void calculateBlock (int startSample, int numSamples) override;

    void tempoChanged (double bpm) override;
    void onTransportChange (bool isPlaying, double position) override;
    void onResync (double position) override;

    WaveformTable getWaveformTableValues (int displayIndex) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

    /** Cycles per second, after the tempo and the frequency chain. */
    double getCurrentFrequency() const noexcept;
    double getPhase() const noexcept { return phase; }

private:
    float getNextValue() noexcept;
    void restart() noexcept;
    void updateIncrement() noexcept;
    void updateFadeCoefficients() noexcept;
    void selectTable() noexcept;
    void alignPhase (double position) noexcept;
    float getTempoFactor() const noexcept;
    SliderPackData* getSteps() const;

    // Settings, which any thread may write.
    std::atomic<float> frequency { 3.0f }, fadeInTime { 1000.0f }, phaseOffset { 0.0f }, smoothingTime { 5.0f };
    std::atomic<int> tempoIndex { 8 }, waveform { (int) Waveform::Sine };
    std::atomic<bool> legato { true }, tempoSync { false }, loopEnabled { true }, syncToMasterClock { false }, ignoreNoteOn { false };

    /** The number of steps resizes the slider pack. */
    DeferredAttributes deferred { *this, numParameters };

    // The oscillator, for the audio thread.
    double phase = 0.0, increment = 0.0;
    std::int64_t cycleIndex = 0;
    const float* currentTable = nullptr;
    float randomValue = 1.0f, stepValue = 1.0f, heldEndValue = -1.0f, lastValue = 1.0f;
    int stepIndex = 0, keysHeld = 0;
    double fadeValue = 1.0, fadeCoefficient = 0.0, fadeOffset = 1.0;
    float frequencyFactor = 1.0f;
    int frequencyCounter = 0, displayCounter = 0, displayLimit = 1;
    Smoother smoother;
    juce::Random random;
    SpinLock displayLock;

    std::array<float, tableSize> stepDisplay {};
    ModChainList modChains;

};
} // namespace vexa
