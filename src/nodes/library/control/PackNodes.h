#pragma once

#include "data/ComplexDataUIUpdaterBase.h"
#include "data/SliderPackData.h"
#include "nodes/library/control/ControlBase.h"
#include "nodes/library/math/ComplexDataLut.h"
#include "nodes/runtime/data/DataBase.h"

/** Control nodes over a table or a slider pack in their data slot. They read and write the data only under a try of its
    read lock, which also holds for the thread that writes it; while another thread writes, a value is dropped.
*/
namespace nodalis::control
{
namespace pimpl
{
/** The slider pack of a data slot, or null. */
inline vexa::SliderPackData* getSliderPack (const plyx::ExternalData& data) noexcept
{
    return data.dataType == plyx::ExternalData::DataType::SliderPack ? static_cast<vexa::SliderPackData*> (data.obj) : nullptr;
}

/** Calls back with the index and value of each slider from first to before end, under a try of the pack's read lock;
    while another thread writes the pack, with none.
*/
template <typename Function>
void forEachSlider (const plyx::ExternalData& data, int first, int end, Function&& function) noexcept
{
    // Not read on while it is busy: the slot rebinds the block, and the pack swaps its storage, under the write lock.
    const vexa::SpinReadWriteLock::ScopedTryReadLock guard (data.getDataLock());

    if (! guard || data.isEmpty())
        return;

    const auto* sliders = static_cast<const float*> (data.data);

    for (int i = std::max (first, 0); i < std::min (end, data.numSamples); ++i)
        function (i, sliders[i]);
}

/** Hears of each changed element of the data object that it is given, which it holds until it is given another. */
class element_listener : private vexa::ComplexDataUIUpdaterBase::EventListener
{
public:
    ~element_listener() override { listenTo (nullptr); }

    void listenTo (vexa::ComplexDataUIBase* newObject)
    {
        if (newObject == object.get())
            return;

        if (object != nullptr)
            object->getUpdater().removeEventListener (this);

        object = newObject;

        if (object != nullptr)
            object->getUpdater().addEventListener (this);
    }

protected:
    virtual void elementChanged (int index) noexcept = 0;

private:
    void onComplexDataEvent (vexa::ComplexDataUIUpdaterBase::EventType type, juce::var index) override
    {
        if (type == vexa::ComplexDataUIUpdaterBase::EventType::ContentChange && (int) index >= 0)
            elementChanged ((int) index);
    }

    vexa::ComplexDataUIBase::Ptr object;
};
} // namespace pimpl

/** Sends its value through the curve of a table of 512 values, between neighbouring values. */
template <typename ParameterType>
class cable_table : public data::base, public mothernode, public pimpl::parameter_node_base<ParameterType>
{
public:
    static constexpr NodeTraits traits { .id = "cable_table",
                                         .description = "Modify a modulation signal using a lookup table",
                                         .numDataObjects = { .tables = 1 },
                                         .isNormalisedModulation = true };

    cable_table() : pimpl::parameter_node_base<ParameterType> (traits.id) {}

    using pimpl::parameter_node_base<ParameterType>::getParameterHolder;

    void createParameters (NodeParameterDataList& list) { list.add<&cable_table::setValue> (this, { .name = "Value" }); }

    void setValue (double input) noexcept
    {
        // The slot rebinds the block under the write lock, so that while it is held the block may be half written.
        const vexa::SpinReadWriteLock::ScopedTryReadLock guard (externalData.getDataLock());

        if (guard && (externalData.isEmpty() || externalData.numSamples < 512))
            return;

        // Kept also while another thread writes, so that the table that comes next sends it.
        lastInput = input;

        if (! guard)
            return;

        const std::span<const float> curve (static_cast<const float*> (externalData.data), 512);
        this->holder.call ((double) math::CurveLookup::table (curve, (float) input));
        externalData.setDisplayedValue ((float) input);
    }

    /** Sends the last value through the new curve. */
    void setExternalData (const plyx::ExternalData& data, int slotIndex)
    {
        data::base::setExternalData (data, slotIndex);
        setValue (lastInput);
    }

private:
    std::atomic<double> lastInput { 0.0 };
};

/** Sends the slider that its value falls on: the range is cut into as many steps as there are sliders. */
template <typename ParameterType>
class cable_pack : public data::base, public mothernode, public pimpl::parameter_node_base<ParameterType>
{
public:
    static constexpr NodeTraits traits { .id = "cable_pack",
                                         .description = "Uses a slider pack to modify a modulation signal",
                                         .numDataObjects = { .sliderPacks = 1 },
                                         .isNormalisedModulation = true };

    cable_pack() : pimpl::parameter_node_base<ParameterType> (traits.id) {}

    using pimpl::parameter_node_base<ParameterType>::getParameterHolder;

    void createParameters (NodeParameterDataList& list) { list.add<&cable_pack::setValue> (this, { .name = "Value" }); }

    void setValue (double input) noexcept
    {
        lastInput = input;

        // Not read on while it is busy: the slot rebinds the block, and the pack swaps its storage, under the write lock.
        const vexa::SpinReadWriteLock::ScopedTryReadLock guard (externalData.getDataLock());

        if (! guard || externalData.isEmpty())
            return;

        const auto n = externalData.numSamples;
        const auto index = std::clamp ((int) (n * input), 0, std::max (n, 1) - 1);
        this->holder.call ((double) static_cast<const float*> (externalData.data)[index]);
        externalData.setDisplayedValue ((float) index);
    }

    void setExternalData (const plyx::ExternalData& data, int slotIndex)
    {
        data::base::setExternalData (data, slotIndex);

        if (! data.isEmpty())
            setValue (lastInput);
    }

private:
    std::atomic<double> lastInput { 0.0 };
};

/** Writes its parameters into the sliders of its pack, and sizes the pack to their number as it is connected. */
template <int NumParameters>
class pack_writer : public data::base
{
public:
    static constexpr const char* ids[9] { "", "", "pack2_writer", "pack3_writer", "pack4_writer", "pack5_writer", "pack6_writer", "pack7_writer", "pack8_writer" };

    static constexpr NodeTraits traits { .id = ids[NumParameters],
                                         .description = "Writes the values from the parameter sliders into a slider pack",
                                         .numDataObjects = { .sliderPacks = 1 },
                                         .isNormalisedModulation = true };

    void createParameters (NodeParameterDataList& list)
    {
        [&]<size_t... Index> (std::index_sequence<Index...>) {
            (list.add<&pack_writer::template setSlider<(int) Index>> (this, { .name = names[Index] }), ...);
        }(std::make_index_sequence<NumParameters>());
    }

    template <int Index>
    void setSlider (double value) noexcept
    {
        // Dropped while another thread writes the pack, whose own read lock would make a modulation wait on the audio thread.
        const vexa::SpinReadWriteLock::ScopedTryReadLock guard (externalData.getDataLock());

        if (auto* pack = pimpl::getSliderPack (externalData); pack != nullptr && guard)
            pack->setValue (Index, (float) value, juce::sendNotificationAsync);
    }

    void setExternalData (const plyx::ExternalData& data, int slotIndex)
    {
        data::base::setExternalData (data, slotIndex);

        if (auto* pack = pimpl::getSliderPack (data))
            pack->setNumSliders (NumParameters);
    }

private:
    static constexpr const char* names[] { "Value1", "Value2", "Value3", "Value4", "Value5", "Value6", "Value7", "Value8" };
};

/** Sets the number of sliders of its pack: the nearest whole number, from 1 to 128. */
class pack_resizer : public data::base
{
public:
    static constexpr NodeTraits traits { .id = "pack_resizer",
                                         .description = "Dynamically resizes a slider pack",
                                         .numDataObjects = { .sliderPacks = 1 },
                                         .isNormalisedModulation = true };

    void createParameters (NodeParameterDataList& list)
    {
        list.add<&pack_resizer::setNumSliders> (this, { .name = "NumSliders", .max = 128.0, .step = 1.0 });
    }

    /** The pack takes its own write lock for the new values; this waits for nobody else's. */
    void setNumSliders (double value)
    {
        if (auto* pack = pimpl::getSliderPack (externalData))
            pack->setNumSliders (std::clamp ((int) std::nearbyint (value), 1, 128));
    }
};
} // namespace nodalis::control
