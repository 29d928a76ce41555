#pragma once

#include "dsp/dynamics/Dynamics.h"
#include "nodes/runtime/data/DisplayBufferBase.h"

namespace nodalis::dynamics
{
/** The node ids and descriptions of the three processors. */
template <typename Processor>
struct ProcessorInfo;

template <>
struct ProcessorInfo<vexa::Gate>
{
    static constexpr const char* id = "gate";
    static constexpr const char* description = "A gate effect with the ducking amount as modulation signal";
};

template <>
struct ProcessorInfo<vexa::Compressor>
{
    static constexpr const char* id = "comp";
    static constexpr const char* description = "A compressor with the ducking amount as modulation signal";
};

template <>
struct ProcessorInfo<vexa::Limiter>
{
    static constexpr const char* id = "limiter";
    static constexpr const char* description = "A limiter with the ducking amount as modulation signal";
};

/** How a block or frame feeds the processor's pair and key. */
enum class SidechainMode
{
    Disabled = 0, ///< Stereo keys from both channels; mono from its one.
    Original = 1, ///< Stereo processes the left channel keyed by itself; four channels take the first pair.
    Sidechain = 2 ///< The left channel keyed by the right; the first pair of four keyed by the second.
};

/** A gate, compressor or limiter as a node, whose modulation value is the ducking amount: 1 - the gain it applied. The
    value is taken after every frame, and each frame's is shown in the display buffer; the first one is always reported, so
    that what it modulates starts from it. Blocks and frames of other than 1, 2 or 4 channels pass unchanged.
*/
template <typename Processor>
class dynamics_wrapper : public data::display_buffer_base
{
public:
    static constexpr NodeTraits traits { .id = ProcessorInfo<Processor>::id,
                                         .description = ProcessorInfo<Processor>::description,
                                         .numDataObjects = { .displayBuffers = 1 },
                                         .hasModulationOutput = true,
                                         .isNormalisedModulation = true };

    void createParameters (NodeParameterDataList&);

    void setThreshold (double decibels) noexcept { processor.setThreshold (decibels); }
    void setAttack (double milliseconds) noexcept { processor.setAttack (milliseconds); }
    void setRelease (double milliseconds) noexcept { processor.setRelease (milliseconds); }

    /** A compression of value:1 on the compressor; nothing on the others. */
    void setRatio (double value) noexcept;

    /** Truncated to a SidechainMode. */
    void setSidechain (double value) noexcept { mode = juce::jlimit (0, 2, std::isnan (value) ? 0 : (int) value); }

    void prepare (const PrepareSpecs&);
    void reset() noexcept { processor.reset(); }
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;

    /** Once for each change of the value. */
    bool handleModulation (double& value) noexcept;

    const Processor& getProcessor() const noexcept { return processor; }

private:
    /** One step through the row for the channel count: the pair that x0 and x1 point to, keyed by the key. */
    void processSample (float& left, float* right, double key) noexcept;

    /** The frame at index i of the channels, keyed and paired as the mode and the channel count (1, 2 or 4) ask. */
    void processFrameOf (float* const* channels, int i, int numChannels, SidechainMode) noexcept;

    /** 1 - the gain of the last frame, within 0 to 1. */
    float getDucking() const noexcept;

    /** The ducking of each frame in turn: the display gets every frame's, and the value is marked as changed when any
        frame's differs from the one before it.
    */
    struct ModulationTrack
    {
        void add (float value, dynamics_wrapper&) noexcept;
        void finish (dynamics_wrapper&) noexcept;

        float last;
        int runLength = 0;
        bool hasChanged = false;
    };

    /** The ducking of the last frame, shown for that many samples. */
    void updateModulation (int numDisplaySamples) noexcept;

    Processor processor;
    std::atomic<int> mode { 0 };
    std::atomic<float> modulationValue { std::numeric_limits<float>::quiet_NaN() };
    std::atomic<bool> changed { false };
};

extern template class dynamics_wrapper<vexa::Gate>;
extern template class dynamics_wrapper<vexa::Compressor>;
extern template class dynamics_wrapper<vexa::Limiter>;

using gate = dynamics_wrapper<vexa::Gate>;
using comp = dynamics_wrapper<vexa::Compressor>;
using limiter = dynamics_wrapper<vexa::Limiter>;
} // namespace nodalis::dynamics
