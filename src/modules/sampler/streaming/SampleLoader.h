#pragma once

#include "base/threads/SampleThreadPool.h"
#include "compression/wavoc/MixedSampleBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vexa
{
class StreamingSamplerSound;

/** The disk side of one streaming voice. It hands the voice its samples block by block: first from the sound's preload,
    then from two buffers that it fills in turn on the sample thread while the voice plays the other.

    start(), getSourceForBlock(), advance() and reset() are for the audio thread, which never waits for the disk here:
    a refill that is late is answered with silence. Buffer sizes and formats change on the message thread, never while
    the voice renders. Offline, the refills run at once on the calling thread instead.
*/
class SampleLoader final : public SampleThreadPool::Job
{
public:
    /** Releases the sound's file on the sample thread once the voice is done with it, and drops the reference to the
        sound there. Several notes may end before the sample thread gets to it: each waits in a slot of its own.
    */
    class Unmapper final : public SampleThreadPool::Job
    {
    public:
        explicit Unmapper (SampleLoader&);
        ~Unmapper() override;

        /** Audio thread. False if every slot is taken. */
        bool add (StreamingSamplerSound&, bool counted) noexcept;

        Result runJob() override;

        static constexpr int numSlots = 8;

    private:
        struct Slot
        {
            /** Holds a reference of its own while set. */
            std::atomic<StreamingSamplerSound*> sound { nullptr };
            std::atomic<bool> counted { false }, ready { false };
        };

        void release (Slot&);

        SampleLoader& loader;
        std::array<Slot, numSlots> slots;
    };

    /** Where a block reads from: the buffer, and the index of its first sample. */
    struct Source
    {
        const wavoc::MixedSampleBuffer* buffer = nullptr;
        int startIndex = 0;
    };

    explicit SampleLoader (SampleThreadPool*);
    ~SampleLoader() override;

    //==============================================================================
    /** Audio thread. Plays from the preload and queues the first refill. */
    void start (StreamingSamplerSound*, int startOffset);

    /** Audio thread. False if the previous refill has not finished: the buffer it was writing is then silent. */
    bool requestNextBuffer();

    /** Audio thread. A block that runs past the end of the read buffer is assembled in the voice buffer. */
    Source getSourceForBlock (wavoc::MixedSampleBuffer& voiceBuffer, double numSamplesNeeded);

    /** Audio thread, after each block. False if the refill that is now due had not finished in time. */
    bool advance (double voicePosition);

    /** Audio thread. Ends playback; a file sound's handles are released on the sample thread. */
    void reset();

    /** Audio thread. The buffer that was read becomes the one to write, and the other the one to read. True when no
        refill is in progress.
    */
    bool swapBuffers() noexcept;

    StreamingSamplerSound* getLoadedSound() const noexcept { return sound; }

    //==============================================================================
    /** Message thread. Buffers grow and never shrink. */
    void setBufferSize (int);
    void setMinimumBufferSize (int);
    void refreshBufferSizes();

    /** Message thread: floats, or 16-bit values for monolith samples. */
    void setBufferFormat (bool isFloat);
    bool isFloatFormat() const noexcept { return bufferA.isFloatingPoint(); }

    /** Offline rendering: refills run at once, on the thread that asks for them. */
    void setNonRealtime (bool isNonRealtime) noexcept { nonRealtime = isNonRealtime; }
    bool isNonRealtime() const noexcept { return nonRealtime; }

    /** The largest share of the time spent reading since the last call. */
    float takeDiskUsage() noexcept { return diskUsage.exchange (0.0f); }

    int getBufferSize() const noexcept { return bufferA.getNumSamples(); }
    size_t getMemoryFootprint() const noexcept { return (size_t) bufferA.getNumSamples() * 4; }

    /** True while a refill is running, or one that the playing note asked for has not been made. */
    bool isBusy() const noexcept { return isRunning() || (sound.load() != nullptr && hasPendingRefill()); }

    const juce::CriticalSection& getLock() const noexcept { return lock; }

    //==============================================================================
    Result runJob() override;

private:
    /** The refill without the timing. */
    void fillIdleBuffer();

    /** Asks for the write buffer to be filled: on the sample thread, or at once offline. */
    void queueRefill();

    /** The write buffer has not been filled for the latest request yet. */
    bool hasPendingRefill() const noexcept { return filled.load() != requested.load(); }

    /** Raises the id of the latest request that has its refill. */
    void markFilled (std::uint32_t) noexcept;
    void countVoice (StreamingSamplerSound&);
    void clearState() noexcept;

    const wavoc::MixedSampleBuffer* getReadBuffer() const noexcept { return readBuffer; }

    juce::CriticalSection lock;
    Unmapper unmapper { *this };

    std::atomic<bool> readingFromDisk { false }, cancelled { false };

    /** Counts the refills asked for by the audio thread, and the latest one made. The write buffer belongs to the
        playing note only while the two agree, so a refill that was still running for an earlier note is never heard.
    */
    std::atomic<std::uint32_t> requested { 0 }, filled { 0 };
    double readIndex = 0.0, bufferStart = 0.0;
    std::atomic<StreamingSamplerSound*> sound { nullptr };

    /** The sound this loader has raised the voice count of. Sample thread sets it; reset() takes it. */
    std::atomic<StreamingSamplerSound*> countedSound { nullptr };

    int bufferSize = 4096, minimumBufferSize = 0;
    std::atomic<int> nextReadPosition { 0 };
    bool entireSampleLoaded = false, nonRealtime = false;

    std::atomic<const wavoc::MixedSampleBuffer*> readBuffer { nullptr };
    std::atomic<wavoc::MixedSampleBuffer*> writeBuffer { nullptr };
    std::atomic<float> diskUsage { 0.0f };
    double lastReadStart = 0.0;
    SampleThreadPool* const pool;

    wavoc::MixedSampleBuffer bufferA { true, 2, 0 }, bufferB { true, 2, 0 };
};
} // namespace vexa
