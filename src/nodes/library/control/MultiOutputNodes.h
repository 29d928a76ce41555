#pragma once

#include "nodes/library/control/ControlBase.h"
#include "nodes/library/control/Faders.h"
#include "nodes/library/control/PackNodes.h"
#include "nodes/runtime/data/DataBase.h"

/** Control nodes with several outputs. They are templates over their output list, of which they need:

    - `initialise (NodeContext&)`, which binds the list to the node's outputs;
    - `getNumOutputs()`, and `setNumOutputs (int)`, which stores the node's "NumParameters" and makes as many outputs;
    - `call (int index, double value)`, which keeps the value as the output's last and sends it.
*/
namespace nodalis::control
{
/** Sends one gain for each of its first nine outputs, as its fade curve gives them for its value. */
template <typename ParameterType, typename FaderClass>
class xfader : public VexaDspBase, public mothernode, pimpl::templated_mode, public pimpl::parameter_node_base<ParameterType>
{
public:
    static constexpr int maxNumOutputs = 9;
    static constexpr NodeTraits traits { .id = "xfader", .description = "Apply a crossfade to multiple outputs", .isNormalisedModulation = true };

    xfader() : templated_mode (traits.id, "faders"), pimpl::parameter_node_base<ParameterType> (traits.id) {}

    using pimpl::parameter_node_base<ParameterType>::getParameterHolder;

    void createParameters (NodeParameterDataList& list) { list.add<&xfader::setValue> (this, { .name = "Value" }); }

    /** A crossfader that has no outputs stored, as a new one, starts with two. */
    void initialise (NodeContext& context)
    {
        this->holder.initialise (context);
        fader.initialise (context);

        if (context.getValueTree().getChildWithName (PropertyIds::SwitchTargets).getNumChildren() == 0)
            this->holder.setNumOutputs (2);
    }

    void setValue (double value) noexcept
    {
        if ((float) value != lastInput)
        {
            lastInput = (float) value;
            changed = true;
        }

        const auto numOutputs = this->holder.getNumOutputs();

        for (int k = 0; k < std::min (numOutputs, maxNumOutputs); ++k)
            this->holder.call (k, fader.getFadeValue (k, numOutputs, value));
    }

    /** The last value, for its editor. Any thread. */
    double getLastInput() const noexcept { return lastInput.load(); }

    FaderClass fader;
    std::atomic<bool> changed { false }; ///< An editor clears it.

private:
    std::atomic<float> lastInput { 0.0f };
};

/** Sends each of its first eight outputs its value times the slider of the same index, and a moved slider to its
    output at once. Its slider pack has as many sliders as it has outputs, which its data slot sees to.
*/
template <typename ParameterType>
class sliderbank : public data::base,
                   public mothernode,
                   public pimpl::parameter_node_base<ParameterType>,
                   private pimpl::element_listener
{
public:
    static constexpr int maxNumOutputs = 8;
    static constexpr NodeTraits traits { .id = "sliderbank",
                                         .description = "Scale a value with a slider pack and send it to multiple targets",
                                         .numDataObjects = { .sliderPacks = 1 },
                                         .isNormalisedModulation = true };

    sliderbank() : pimpl::parameter_node_base<ParameterType> (traits.id) {}

    using pimpl::parameter_node_base<ParameterType>::getParameterHolder;

    void createParameters (NodeParameterDataList& list) { list.add<&sliderbank::setValue> (this, { .name = "Value" }); }
    void initialise (NodeContext& context) { this->holder.initialise (context); }

    void setValue (double newValue) noexcept
    {
        value = newValue;
        sendRange (0, maxNumOutputs);
    }

    void setExternalData (const plyx::ExternalData& data, int slotIndex)
    {
        listenTo (data.obj);
        data::base::setExternalData (data, slotIndex);
        sendRange (0, maxNumOutputs);
    }

private:
    void elementChanged (int index) noexcept override { sendRange (index, index + 1); }

    /** Nothing while another thread writes the pack. */
    void sendRange (int first, int end) noexcept
    {
        pimpl::forEachSlider (externalData, first, std::min ({ end, maxNumOutputs, this->holder.getNumOutputs() }),
                              [this] (int k, float slider) { this->holder.call (k, (double) slider * value); });
    }

    std::atomic<double> value { 0.0 };
};

/** Passes X to its first output and Y to its second. */
template <typename ParameterType>
class xy : public VexaDspBase, public mothernode, public pimpl::parameter_node_base<ParameterType>
{
public:
    static constexpr NodeTraits traits { .id = "xy", .isNormalisedModulation = true };

    xy() : pimpl::parameter_node_base<ParameterType> (traits.id) {}

    using pimpl::parameter_node_base<ParameterType>::getParameterHolder;

    void createParameters (NodeParameterDataList& list)
    {
        list.add<&xy::setX> (this, { .name = "X" });
        list.add<&xy::setY> (this, { .name = "Y", .min = -1.0 });
    }

    /** Two outputs, always. */
    void initialise (NodeContext& context)
    {
        this->holder.initialise (context);
        this->holder.setNumOutputs (2);
    }

    void setX (double value) noexcept { sendTo (0, value); }
    void setY (double value) noexcept { sendTo (1, value); }

private:
    void sendTo (int index, double value) noexcept
    {
        if (index < this->holder.getNumOutputs())
            this->holder.call (index, value);
    }
};
} // namespace nodalis::control
