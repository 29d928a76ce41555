#pragma once

#include "base/threads/WorkerThread.h"
#include "dsp/convolution/ConvolverStages.h"

#include <deque>

namespace vexa
{
template <typename>
class ThreadTokenQueue;

/** Convolves one channel with one impulse, without latency, in blocks of any length.

    Short partitions take the start of the impulse and longer ones the rest, which makes a long impulse cheap. The work on
    the longest can go to a background thread; the output is the same either way.
*/
class MultithreadedConvolver final : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MultithreadedConvolver>;

    /** Works on tails, and deletes what the audio thread is done with. */
    class BackgroundThread final : public WorkerThread
    {
    public:
        BackgroundThread();
        ~BackgroundThread() override;

        /** Not for the audio thread. */
        void startIfNeeded();

        /** Audio thread. Takes the reference over; false, and the reference is left, if the pool is full. */
        bool addToReleasePool (juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject>&) noexcept;

    private:
        friend class MultithreadedConvolver;

        void run() override;

        const std::unique_ptr<ThreadTokenQueue<Ptr>> jobs;
        const std::unique_ptr<ThreadTokenQueue<juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject>>> releasePool;
    };

    /** The impulse transformed for each stage, with the partitions that it was cut into: all that the convolvers of one
        impulse and block size have in common. Nothing writes it, so that any number of them may share it. */
    struct Spectra
    {
        std::vector<size_t> partitionSizes;
        std::vector<std::shared_ptr<const PartitionedSpectra::Impulse>> stages;
    };

    /** The block size only tunes the partitions. Give each channel its own phase; see TailStage. */
    MultithreadedConvolver (std::span<const float> impulse, int blockSize, double phase = 0.5);

    /** Shares another convolver's spectra, and so gives its output, to the last bit, at the cost of its own input's state
        alone. */
    MultithreadedConvolver (const Spectra&, double phase = 0.5);

    Spectra getSpectra() const;

    /** The output must not overlap the input. With a thread, this object must be held by a Ptr. */
    void process (std::span<const float> input, std::span<float> output, BackgroundThread* = nullptr) noexcept;

    /** Forgets all input, and keeps the impulse. */
    void reset() noexcept;

private:
    MultithreadedConvolver (std::span<const float> impulse, const std::vector<size_t>& partitionSizes, double phase);

    std::vector<size_t> partitionSizes;
    HeadStage head;
    std::deque<TailStage> tails;
};
} // namespace vexa
