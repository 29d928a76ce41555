#pragma once

#include "base/async/PooledUIUpdater.h"
#include "nodes/runtime/data/DataBase.h"

namespace nodalis::core
{
/** Records its input, for "RecordingLength" milliseconds, into the audio file of its slot. The input passes unchanged.

    The recording buffer is made and handed over on the ticks of the data's updater, never on the audio thread. "State"
    records at 1, which its names call "Off".
*/
class recorder : public data::base
{
public:
    static constexpr NodeTraits traits { .id = "recorder",
                                         .description = "Record the signal input into a audio file slot",
                                         .numDataObjects = { .audioFiles = 1 } };

    enum class State
    {
        Idle = 0,
        Recording = 1,
        Full = 2
    };

    recorder();
    ~recorder();

    void createParameters (NodeParameterDataList&);
    void setState (double value) noexcept;
    void setRecordingLength (double milliseconds) noexcept;

    void setExternalData (const plyx::ExternalData&, int slotIndex);
    void prepare (const PrepareSpecs&);
    void reset() noexcept { writeIndex = 0; }

    /** One or two channels; others are not recorded. */
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;

    State getState() const noexcept { return state; }

    /** What a tick does: makes the buffer the length asks for, and hands a full recording over. Message thread. */
    void handleUpdates();

private:
    class InternalUpdater;

    template <typename Channels>
    void record (const Channels&, int numChannels, int numSamples) noexcept;

    std::unique_ptr<InternalUpdater> updater;
    std::atomic<int> writeIndex { 0 };
    std::atomic<double> lengthMs { 0.0 };
    std::atomic<State> state { State::Idle };
    std::atomic<bool> resizeRequested { false }, handOverRequested { false };
    PrepareSpecs specs;
    juce::AudioBuffer<float> buffer;

protected:
    /** Written while the buffer is swapped; the audio thread only tries it. */
    vexa::SpinReadWriteLock bufferLock;
};
} // namespace nodalis::core
