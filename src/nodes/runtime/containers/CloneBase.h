#pragma once

#include "nodes/runtime/PrepareSpecs.h"
#include "nodes/runtime/ProcessDataDyn.h"
#include "nodes/runtime/containers/ChannelPointers.h"
#include "nodes/runtime/containers/CloneManager.h"

#include <vector>

namespace nodalis::wrap
{
/** Runs the first active clones of a clone container: one after another on the block ("Serial"), each on silence with
    the results added to the block ("Parallel"), or each on a copy of the input with the block replaced by the sum of
    their outputs ("Copy").

    CloneData gives the clones: getNumClones(), and process(), reset() and handleVexaEvent() of clone i, for the audio
    thread, and getCloneTargets() for the clone manager. The mode and prepare() belong to the thread that prepares;
    while they change the buffers, the audio thread leaves its blocks as they are. A new mode asked for while this
    thread runs the clones, as by a modulation source inside one of them, is taken once that run is over.
*/
template <typename CloneData, int NumModes>
class clone_base : public clone_manager
{
public:
    enum class Mode
    {
        serial = 0,
        parallel = 1,
        copy = 2
    };

    static_assert (NumModes == 3);

    explicit clone_base (CloneData cloneData) : data (std::move (cloneData)) {}

    Mode getMode() const noexcept { return mode.load(); }

    void setMode (Mode newMode)
    {
        // The write lock would wait for this thread's own read of the clones.
        if (isRunningOnThisThread())
        {
            pendingMode = (int) newMode;
            return;
        }

        const vexa::SpinReadWriteLock::ScopedWriteLock guard (lock);
        mode = newMode;
        sizeBuffers();
    }

    void prepare (const PrepareSpecs& newSpecs)
    {
        const vexa::SpinReadWriteLock::ScopedWriteLock guard (lock);
        specs = newSpecs;
        sizeBuffers();
    }

    std::vector<parameter::dynamic_base::Ptr> getCloneTargets (const parameter::dynamic_base& target) override
    {
        return data.getCloneTargets (target);
    }

    vexa::SpinReadWriteLock& getLock() noexcept { return lock; }

    void process (const ProcessDataDyn& block) noexcept
    {
        runClones ([&] { processClones (block); });
    }

    void reset() noexcept
    {
        runClones (
            [this]
            {
                for (int i = 0; i < std::min (getNumClones(), data.getNumClones()); ++i)
                    data.reset (i);
            });
    }

    void handleVexaEvent (vexa::VexaEvent& event) noexcept
    {
        runClones (
            [&]
            {
                for (int i = 0; i < std::min (getNumClones(), data.getNumClones()); ++i)
                    data.handleVexaEvent (i, event);
            });
    }

    static constexpr bool isHandledChannelCount (int numChannels) noexcept
    {
        return numChannels == 1 || numChannels == 2 || numChannels == 3 || numChannels == 4 || numChannels == 6 || numChannels == 8
               || numChannels == 16;
    }

    CloneData data;

private:
    /** Marks the clones as run by this thread, within the runs of any containers around them on it. */
    struct RunningScope
    {
        explicit RunningScope (const clone_base& c) noexcept : owner (c), outer (innermost) { innermost = this; }
        ~RunningScope() { innermost = outer; }

        const clone_base& owner;
        const RunningScope* const outer;

        JUCE_DECLARE_NON_COPYABLE (RunningScope)
    };

    static inline thread_local const RunningScope* innermost = nullptr;

    bool isRunningOnThisThread() const noexcept
    {
        for (auto* scope = innermost; scope != nullptr; scope = scope->outer)
            if (&scope->owner == this)
                return true;

        return false;
    }

    /** Runs the function under the read lock, unless another thread writes, then takes the mode asked for meanwhile. */
    template <typename Function>
    void runClones (Function&& function) noexcept
    {
        {
            const vexa::SpinReadWriteLock::ScopedTryReadLock guard (&lock);

            if (! guard)
                return;

            const RunningScope running (*this);
            function();
        }

        if (const auto next = pendingMode.exchange (noPendingMode); next != noPendingMode)
            setMode ((Mode) next);
    }

    void processClones (const ProcessDataDyn& block) noexcept
    {
        const auto numToRun = std::min (getNumClones(), data.getNumClones());

        if (mode == Mode::serial)
        {
            for (int i = 0; i < numToRun; ++i)
                data.process (i, block);

            return;
        }

        const auto numChannels = block.getNumChannels();
        const auto numSamples = block.numSamples;

        if (! isHandledChannelCount (numChannels) || (size_t) (numChannels * numSamples) > workBuffer.size())
            return;

        const auto isCopy = mode == Mode::copy;

        if (isCopy)
        {
            for (int c = 0; c < numChannels; ++c)
            {
                std::copy_n (block.channels[(size_t) c], numSamples, copyBuffer.data() + c * numSamples);
                std::fill_n (block.channels[(size_t) c], numSamples, 0.0f);
            }
        }

        std::array<float*, ProcessDataDyn::maxNumChannels> work {};
        makeChannelPointers ({ workBuffer.data(), (size_t) (numChannels * numSamples) }, std::span (work.data(), (size_t) numChannels),
                             numSamples);

        for (int i = 0; i < numToRun; ++i)
        {
            if (isCopy)
                std::copy_n (copyBuffer.data(), numChannels * numSamples, workBuffer.data());
            else
                std::fill_n (workBuffer.data(), numChannels * numSamples, 0.0f);

            data.process (i, ProcessDataDyn { { work.data(), (size_t) numChannels }, numSamples, block.events });

            for (int c = 0; c < numChannels; ++c)
                juce::FloatVectorOperations::add (block.channels[(size_t) c], work[(size_t) c], numSamples);
        }
    }

    /** Under the write lock. A buffer that the mode does not use is emptied. */
    void sizeBuffers()
    {
        const auto size = (size_t) std::max (0, specs.blockSize * specs.numChannels);
        workBuffer.assign (mode != Mode::serial ? size : 0, 0.0f);
        copyBuffer.assign (mode == Mode::copy ? size : 0, 0.0f);
    }

    vexa::SpinReadWriteLock lock;
    std::atomic<Mode> mode { Mode::copy };
    static constexpr int noPendingMode = -1;
    std::atomic<int> pendingMode { noPendingMode };
    PrepareSpecs specs;
    std::vector<float> workBuffer, copyBuffer;
};
} // namespace nodalis::wrap
