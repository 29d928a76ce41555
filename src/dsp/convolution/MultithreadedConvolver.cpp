#include "dsp/convolution/MultithreadedConvolver.h"

#include "base/threads/ThreadTokenQueue.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vexa
{
namespace
{
/** Each size takes the impulse from twice its own on, up to twice the next. A further size costs two transforms, which
    pays once it saves the products of enough partitions of the one before, so the sizes are few and far apart: eight times
    the head's (at least 512), then 4096, or 8192 after a head of 128 or more, each at least four times the one before.
    Since a tail spreads its transforms over the blocks, its partitions may be long. The head's is kept small because hosts
    often send much shorter blocks than they announce, and each of them costs a transform of the head's whole window.
*/
std::vector<size_t> choosePartitionSizes (size_t impulseLength, int blockSize)
{
    const auto head = std::bit_ceil (std::clamp<size_t> ((size_t) blockSize, 32, 512));
    const auto largest = head >= 128 ? size_t (8192) : size_t (4096);
    std::vector sizes { head };

    for (const auto size : { std::max<size_t> (512, 8 * head), largest })
        if (size >= 4 * sizes.back() && size <= largest && impulseLength > 4 * size)
            sizes.push_back (size);

    return sizes;
}

std::span<const float> getStretch (std::span<const float> impulse, const std::vector<size_t>& sizes, size_t stage)
{
    const auto end = stage + 1 < sizes.size() ? 2 * sizes[stage + 1] : impulse.size();
    return impulse.first (end).subspan (stage == 0 ? 0 : 2 * sizes[stage]);
}
} // namespace

MultithreadedConvolver::MultithreadedConvolver (std::span<const float> impulse, int blockSize, double phase)
    : MultithreadedConvolver (impulse, choosePartitionSizes (impulse.size(), blockSize), phase)
{
}

MultithreadedConvolver::MultithreadedConvolver (std::span<const float> impulse, const std::vector<size_t>& sizes, double phase)
    : partitionSizes (sizes), head (getStretch (impulse, sizes, 0), sizes[0])
{
    for (size_t stage = 1; stage < sizes.size(); ++stage)
        tails.emplace_back (getStretch (impulse, sizes, stage), sizes[stage], phase);
}

MultithreadedConvolver::MultithreadedConvolver (const Spectra& spectra, double phase)
    : partitionSizes (spectra.partitionSizes), head (spectra.stages.at (0), partitionSizes.at (0))
{
    for (size_t stage = 1; stage < partitionSizes.size(); ++stage)
        tails.emplace_back (spectra.stages.at (stage), partitionSizes[stage], phase);
}

MultithreadedConvolver::Spectra MultithreadedConvolver::getSpectra() const
{
    Spectra spectra { partitionSizes, { head.getImpulse() } };

    for (const auto& tail : tails)
        spectra.stages.push_back (tail.getImpulse());

    return spectra;
}

void MultithreadedConvolver::process (std::span<const float> input, std::span<float> output, BackgroundThread* thread) noexcept
{
    // Every partition ends where one of the head's does, so cutting at those suits all stages.
    for (size_t start = 0, count = 0; start < input.size(); start += count)
    {
        count = std::min (input.size() - start, head.getSamplesToNextPartition());
        const auto in = input.subspan (start, count);
        const auto out = output.subspan (start, count);
        head.process (in, out);

        for (auto& tail : tails)
        {
            const auto isThreaded = thread != nullptr && &tail == &tails.back();

            if (tail.process (in, out, isThreaded) && isThreaded && thread->jobs->tryPush (this))
                thread->wake();
        }
    }
}

void MultithreadedConvolver::reset() noexcept
{
    head.reset();

    for (auto& tail : tails)
        tail.reset();
}

//==============================================================================
MultithreadedConvolver::BackgroundThread::BackgroundThread()
    : WorkerThread ("Convolution Background Thread"),
      jobs (std::make_unique<ThreadTokenQueue<Ptr>> (1020)),
      releasePool (std::make_unique<ThreadTokenQueue<juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject>>> (64))
{
}

MultithreadedConvolver::BackgroundThread::~BackgroundThread() { stop(); }

void MultithreadedConvolver::BackgroundThread::startIfNeeded()
{
    if (! isThreadRunning())
        start (10);
}

bool MultithreadedConvolver::BackgroundThread::addToReleasePool (
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject>& object) noexcept
{
    if (! releasePool->tryPush (std::move (object)))
        return false;

    wake();
    return true;
}

void MultithreadedConvolver::BackgroundThread::run()
{
    const juce::ScopedNoDenormals noDenormals;

    while (! threadShouldExit())
    {
        for (Ptr convolver; jobs->pop (convolver);)
            while (! threadShouldExit() && convolver->tails.back().runNextStep())
                continue;

        releasePool->clear();
        waitForWork (500);
    }
}
} // namespace vexa
