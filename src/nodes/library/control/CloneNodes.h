#pragma once

#include "base/events/VexaEvent.h"
#include "nodes/library/control/ControlBase.h"
#include "nodes/library/control/DupliLogic.h"
#include "nodes/library/control/PackNodes.h"

/** Control nodes that send one value to each clone of a clone container. They are templates over their clone holder,
    of which they need `callEachClone (int cloneIndex, double value, bool scaled)`: it keeps the value as the clone's last
    and sends it to the clone's target, mapped from 0 to 1 into the target's range when scaled. The container tells
    them its clone count through numClonesChanged().

    Clone counts are clamped to 1 to 128.
*/
namespace nodalis::control
{
namespace pimpl
{
constexpr int toCloneCount (double value) noexcept { return value != value ? 1 : (int) std::clamp (value, 1.0, 128.0); }
} // namespace pimpl

/** Sends its value, unscaled, to every clone. */
template <typename ParameterType>
class clone_forward : public VexaDspBase, public mothernode, public pimpl::parameter_node_base<ParameterType>
{
public:
    static constexpr NodeTraits traits { .id = "clone_forward", .description = "forwards the unscaled input parameter to all clones" };

    clone_forward() : pimpl::parameter_node_base<ParameterType> (traits.id)
    {
        const flags_base flags (traits.id, { PropertyIds::IsCloneCableNode });
        pimpl::no_mod_normalisation (traits.id, unscaledInputs);
    }

    using pimpl::parameter_node_base<ParameterType>::getParameterHolder;

    void createParameters (NodeParameterDataList& list)
    {
        list.add<&clone_forward::numClonesChanged> (this, { .name = "NumClones", .min = 1.0, .max = 16.0, .step = 1.0, .defaultValue = 1.0 });
        list.add<&clone_forward::setValue> (this, { .name = "Value" });
    }

    void numClonesChanged (double newNumClones) noexcept
    {
        if (newNumClones != numClones)
        {
            numClones = pimpl::toCloneCount (newNumClones);
            send();
        }
    }

    void setValue (double newValue) noexcept
    {
        value = newValue;
        send();
    }

private:
    static constexpr std::array<const char*, 1> unscaledInputs { "Value" };

    void send() noexcept
    {
        for (int i = 0; i < numClones; ++i)
            this->holder.callEachClone (i, value, false);
    }

    std::atomic<double> value { 0.0 };
    std::atomic<int> numClones { 0 };
};

/** Spreads its value over the clones by its mode. In the modes that follow the pitch a note-on sets the value, and in
    "Random" it draws again.
*/
template <typename ParameterType, typename DupliType>
class clone_cable : public VexaDspBase, public mothernode, pimpl::templated_mode, public pimpl::parameter_node_base<ParameterType>
{
public:
    static constexpr NodeTraits traits { .id = "clone_cable",
                                         .description = "Send different values to cloned nodes",
                                         .isProcessingVexaEvent = true,
                                         .isNormalisedModulation = true };

    clone_cable() : templated_mode (traits.id, "duplilogic"), pimpl::parameter_node_base<ParameterType> (traits.id)
    {
        const flags_base flags (traits.id, { PropertyIds::IsCloneCableNode, PropertyIds::IsProcessingVexaEvent });
    }

    using pimpl::parameter_node_base<ParameterType>::getParameterHolder;

    void createParameters (NodeParameterDataList& list)
    {
        list.add<&clone_cable::setNumClones> (this, { .name = "NumClones", .min = 1.0, .max = 16.0, .step = 1.0, .defaultValue = 1.0 });
        list.add<&clone_cable::setValue> (this, { .name = "Value" });
        list.add<&clone_cable::setGamma> (this, { .name = "Gamma" });
    }

    void initialise (NodeContext& context) { logic.initialise (context); }

    void setNumClones (double newNumClones) noexcept
    {
        if (newNumClones != numClones)
        {
            numClones = pimpl::toCloneCount (newNumClones);
            send();
        }
    }

    /** The container's count is followed in the modes that spread over the clones: not in "Toggle", nor in a mode
        that is not in the list.
    */
    void numClonesChanged (int newNumClones) noexcept
    {
        if (const auto mode = logic.getMode(); mode >= 0 && mode < duplilogic::dynamic::toggle)
            setNumClones (newNumClones);
    }

    void setValue (double newValue) noexcept
    {
        value = newValue;
        send();
    }

    void setGamma (double newGamma) noexcept
    {
        gamma = std::clamp (newGamma, 0.0, 1.0);
        send();
    }

    void handleVexaEvent (vexa::VexaEvent& event) noexcept
    {
        if (! event.isNoteOn())
            return;

        switch (logic.getMode())
        {
            case duplilogic::dynamic::harmonics:
            case duplilogic::dynamic::fixed:
            case duplilogic::dynamic::nyquist: value = event.getFrequency() / 20000.0; send(); break;
            case duplilogic::dynamic::random: send(); break;
            default: break;
        }
    }

    /** What its editor draws. Any thread. */
    int getNumClones() const noexcept { return numClones.load(); }
    double getValue() const noexcept { return value.load(); }
    double getGamma() const noexcept { return gamma.load(); }

    DupliType logic;

private:
    void send() noexcept
    {
        const int n = numClones;

        for (int i = 0; i < n; ++i)
            this->holder.callEachClone (i, logic.getValue (i, n, value, gamma), true);
    }

    std::atomic<double> value { 0.0 }, gamma { 0.0 };
    std::atomic<int> numClones { 0 };
};

/** Sends each clone its slider of a slider pack times its value. A moved slider is sent to its clone at once. */
template <typename ParameterType>
class clone_pack : public data::base,
                   public mothernode,
                   public pimpl::parameter_node_base<ParameterType>,
                   private pimpl::element_listener
{
public:
    static constexpr NodeTraits traits { .id = "clone_pack",
                                         .description = "control cloned parameters with a slider pack",
                                         .numDataObjects = { .sliderPacks = 1 },
                                         .isNormalisedModulation = true };

    clone_pack() : pimpl::parameter_node_base<ParameterType> (traits.id)
    {
        const flags_base flags (traits.id, { PropertyIds::IsCloneCableNode });
    }


    using pimpl::parameter_node_base<ParameterType>::getParameterHolder;

    void createParameters (NodeParameterDataList& list)
    {
        list.add<&clone_pack::numClonesChanged> (this, { .name = "NumClones", .min = 1.0, .max = 16.0, .step = 1.0, .defaultValue = 1.0 });
        list.add<&clone_pack::setValue> (this, { .name = "Value", .defaultValue = 1.0 });
    }

    /** Sends only to the clones that were added. */
    void numClonesChanged (double newNumClones) noexcept
    {
        if (newNumClones == numClones)
            return;

        const auto previous = numClones.exchange (pimpl::toCloneCount (newNumClones));
        sendRange (previous, numClones);
    }

    void setValue (double newValue) noexcept
    {
        value = newValue;
        sendRange (0, numClones);
    }

    void setExternalData (const plyx::ExternalData& data, int slotIndex)
    {
        listenTo (data.obj);
        data::base::setExternalData (data, slotIndex);
        sendRange (0, numClones);
    }

private:
    void elementChanged (int index) noexcept override { sendRange (index, index + 1); }

    /** Nothing while another thread writes the pack. */
    void sendRange (int first, int end) noexcept
    {
        pimpl::forEachSlider (externalData, first, std::min (end, (int) numClones),
                              [this] (int i, float slider) { this->holder.callEachClone (i, (double) slider * value, true); });
    }

    std::atomic<double> value { 0.0 };
    std::atomic<int> numClones { 1 };
};
} // namespace nodalis::control
