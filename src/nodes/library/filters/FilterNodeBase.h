#pragma once

#include "dsp/filters/MultiChannelFilter.h"
#include "nodes/runtime/data/FilterBase.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::filters
{
/** One MultiChannelFilter for each voice. SubType is any of the nine in FilterSubTypes.h. A display shows the first voice. */
template <typename SubType, int NumVoices>
class FilterNodeBase final : public data::filter_base, polyphonic_base
{
public:
    using Filter = vexa::MultiChannelFilter<SubType>;

    static constexpr NodeTraits traits {
        .id = SubType::id, .description = "A filter node", .numDataObjects = { .filters = 1 }, .isPoly = NumVoices > 1
    };

    FilterNodeBase() : polyphonic_base (traits.id) {}
    ~FilterNodeBase() override { unbindDisplay(); }

    void createParameters (NodeParameterDataList& list)
    {
        using Node = FilterNodeBase;

        list.add<&Node::setFrequency> (this, { .name = "Frequency", .min = 20, .max = 20000, .centre = 1000, .defaultValue = 1000 });
        list.add<&Node::setQ> (this, { .name = "Q", .min = 0.3, .max = 9.9, .centre = 1, .defaultValue = 1 });
        list.add<&Node::setGain> (this, { .name = "Gain", .min = -18, .max = 18 });
        list.add<&Node::setSmoothing> (this, { .name = "Smoothing", .centre = 0.1, .defaultValue = 0.01 });
        list.add<&Node::setMode> (this, { .name = "Mode", .valueNames = Filter::getModeNames() });
        list.add<&Node::setEnabled> (this, { .name = "Enabled", .defaultValue = 1, .valueNames = { "Off", "On" } });
    }

    void setFrequency (double hertz) { change (&Filter::setFrequency, hertz); }
    void setQ (double q) { change (&Filter::setQ, q); }
    void setGain (double decibels) { change (&Filter::setGain, juce::Decibels::decibelsToGain (decibels)); }

    /** Truncated, and not checked against the modes. A NaN is passed over, and a value past the int range stops at its end. */
    void setMode (double index)
    {
        if (! std::isnan (index))
            change (&Filter::setType,
                    (int) std::clamp (index, (double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max()));
    }

    /** Also clears the filters' memory. */
    void setSmoothing (double seconds) noexcept
    {
        for (auto& filter : filters)
            filter.setSmoothing (seconds);
    }

    /** While it is off, the filters keep their memory. */
    void setEnabled (double value)
    {
        enabled = value != 0.0;
        sendCoefficientUpdateMessage();
    }

    void prepare (const PrepareSpecs& specs)
    {
        filters.prepare (specs);

        for (auto& filter : filters)
        {
            filter.setNumChannels (specs.numChannels);
            filter.setSampleRate (specs.sampleRate);
        }

        setDisplaySampleRate (specs.sampleRate);
    }

    void reset() noexcept
    {
        for (auto& filter : filters)
            filter.reset();
    }

    /** The parameters jump to their values at the next audio, and the filters keep their memory. Audio thread. */
    void skipSmoothing() noexcept
    {
        for (auto& filter : filters)
            filter.skipSmoothing();
    }

    void process (const ProcessDataDyn& block) noexcept
    {
        if (enabled)
            filters.get().render ({ .channels = block.channels, .numSamples = block.numSamples });
    }

    void processFrame (Frame frame) noexcept
    {
        if (enabled)
            filters.get().processFrame (frame);
    }

    vexa::FilterDisplayCoefficients getApproximateCoefficients() const override
    {
        return enabled ? filters.getFirst().getApproximateCoefficients() : vexa::FilterDisplayCoefficients {};
    }

private:
    template <typename Setter, typename Value>
    void change (Setter setter, Value value)
    {
        for (auto& filter : filters)
            (filter.*setter) (value);

        sendCoefficientUpdateMessage();
    }

    PolyData<Filter, NumVoices> filters;
    std::atomic<bool> enabled { true };
};

template <int NumVoices>
using one_pole = FilterNodeBase<vexa::SimpleOnePoleSubType, NumVoices>;
} // namespace nodalis::filters
