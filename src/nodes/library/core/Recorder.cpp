/*
 * Captures incoming audio into a buffer sized ahead of time and passes a finished take to the
 * audio file of the slot. The audio side writes samples and sets atomic flags, while
 * handleUpdates, called from a pooled timer, does the allocating and loading. A take moves the
 * state from Idle to Recording, to Full when the buffer has no room left, and back to Idle after
 * the hand-over. A new length or a call to prepare takes effect at the next tick, not at once.
 */
#include "nodes/library/core/Recorder.h"

#include "data/audio/MultiChannelAudioBuffer.h"

namespace nodalis::core
{
using vexa::SpinReadWriteLock;

class recorder::InternalUpdater final : public vexa::PooledUIUpdater::SimpleTimer
{
public:
    InternalUpdater (vexa::PooledUIUpdater* pool, recorder& owner) : SimpleTimer (pool), node (owner) {}
    ~InternalUpdater() override { startOrStop (false); }

    void timerCallback() override { node.handleUpdates(); }

private:
    recorder& node;
};

recorder::recorder() = default;
// The updater is declared first and would be destroyed last. Dropping it here ends the ticks while
// the buffer, the specs and the lock they use still exist.
recorder::~recorder() { updater.reset(); }

void recorder::createParameters (NodeParameterDataList& list)
{
    list.add<&recorder::setState> (this, { .name = "State", .step = 1, .valueNames = { "On", "Off" } });
    list.add<&recorder::setRecordingLength> (this, { .name = "RecordingLength", .max = 2000, .step = 0.1 });
}

void recorder::setState (double value) noexcept
{
    const auto newState = value > 0.5 ? State::Recording : State::Idle;

    // Repeating the current state leaves a running take alone; a real change starts again at frame
    // 0.
    if (state.exchange (newState) != newState)
        writeIndex = 0;
}

void recorder::setRecordingLength (double milliseconds) noexcept
{
    if (lengthMs.exchange (milliseconds) != milliseconds)
        resizeRequested = true;
}

void recorder::setExternalData (const plyx::ExternalData& data, int slotIndex)
{
    if (updater == nullptr && data.obj != nullptr)
        if (auto* pool = data.obj->getUpdater().getGlobalUIUpdater())
            updater = std::make_unique<InternalUpdater> (pool, *this);

    if (auto* file = dynamic_cast<vexa::MultiChannelAudioBuffer*> (data.obj))
        file->setDeactivatedXYZProviders ({ "SampleMap", "SFZ" });

    base::setExternalData (data, slotIndex);
}

void recorder::prepare (const PrepareSpecs& newSpecs)
{
    specs = newSpecs;
    resizeRequested = true;
}

void recorder::handleUpdates()
{
    // The flag is cleared before the length is read, so a change that arrives during the resize is
    // picked up at the next tick.
    if (resizeRequested.exchange (false))
    {
        // 500 ms at 44100 Hz make 22050 samples; a fraction is cut off.
        const auto length = (int) (lengthMs / 1000.0 * specs.sampleRate);
        const auto numChannels = std::max (1, specs.numChannels);

        // The channel count counts too: a wider network must not write past the old channels.
        if (length != buffer.getNumSamples() || numChannels != buffer.getNumChannels())
        {
            // Allocated before the lock is taken, and the old memory is freed after its release,
            // so the write lock covers just the swap.
            juce::AudioBuffer<float> replacement (numChannels, length);
            replacement.clear();

            const SpinReadWriteLock::ScopedWriteLock guard (bufferLock);
            std::swap (buffer, replacement);
        }
    }

    if (handOverRequested.exchange (false))
    {
        juce::AudioBuffer<float> recording;

        {
            const SpinReadWriteLock::ScopedReadLock guard (bufferLock);
            recording.makeCopyOf (buffer);
        }

        // Outside the lock: the file tells its listeners, and the node may be given the file again.
        if (auto* file = dynamic_cast<vexa::MultiChannelAudioBuffer*> (externalData.obj))
            file->loadFromEmbeddedData (recording, specs.sampleRate);

        state = State::Idle;
    }
}

// With 22050 samples of room and the index at 22000, a block of 512 adds 50 frames and drops the
// other 462.
template <typename Channels>
void recorder::record (const Channels& channels, int numChannels, int numSamples) noexcept
{
    if (state != State::Recording)
        return;

    // The audio thread never waits: frames that meet a resize are not recorded.
    const SpinReadWriteLock::ScopedTryReadLock guard (&bufferLock);

    if (! guard)
        return;

    const auto length = buffer.getNumSamples();
    const auto numRecorded = std::min (numChannels, buffer.getNumChannels());
    auto index = writeIndex.load();

    for (int i = 0; i < numSamples && index < length; ++i, ++index)
        for (int c = 0; c < numRecorded; ++c)
            buffer.setSample (c, index, channels (c)[i]);

    writeIndex = index;

    if (index >= length)
    {
        // The request goes up last: a tick that saw it before Full was stored could set Idle
        // first, and Full would then overwrite it.
        writeIndex = 0;
        state = State::Full;
        handOverRequested = true;
    }
}

void recorder::process (const ProcessDataDyn& block) noexcept
{
    if (block.getNumChannels() == 1 || block.getNumChannels() == 2)
        record ([&] (int c) { return block.channels[(size_t) c]; }, block.getNumChannels(), block.numSamples);
}

void recorder::processFrame (Frame frame) noexcept
{
    record ([&] (int c) { return &frame[(size_t) c]; }, (int) frame.size(), 1);
}
} // namespace nodalis::core
