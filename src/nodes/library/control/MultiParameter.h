#pragma once

#include "nodes/library/control/ControlBase.h"
#include "nodes/library/control/Multilogic.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::control
{
namespace pimpl
{
/** What the editor of a combined-parameter node reads, whatever its voice count. */
template <typename LogicType>
struct combined_parameter_base
{
    virtual ~combined_parameter_base() = default;

    /** A plain copy of the first voice's record; the node takes no lock for it. */
    virtual LogicType getDisplayState() const noexcept = 0;
};
} // namespace pimpl

/** Combines its parameters into one value by its logic, and sends it to what its output drives. It processes no audio.

    A write that makes the logic ready sends at once, in the voice that the writing thread renders. In a polyphonic form a
    write from outside the voices reaches every voice's record, and each voice sends its own value at its next block.
*/
template <int NumVoices, typename ParameterType, typename LogicType>
class multi_parameter : public VexaDspBase,
                        public mothernode,
                        polyphonic_base,
                        public pimpl::combined_parameter_base<LogicType>,
                        public pimpl::parameter_node_base<ParameterType>
{
public:
    static constexpr NodeTraits traits { .id = LogicType::id,
                                         .description = LogicType::description,
                                         .isPoly = NumVoices > 1,
                                         .isNormalisedModulation = LogicType::isNormalised };

    multi_parameter() : polyphonic_base (traits.id), pimpl::parameter_node_base<ParameterType> (traits.id)
    {
        if constexpr (requires { LogicType::unscaledInputs; })
            pimpl::no_mod_normalisation (traits.id, LogicType::unscaledInputs);
    }

    using pimpl::parameter_node_base<ParameterType>::getParameterHolder;

    void createParameters (NodeParameterDataList& list)
    {
        const auto rows = LogicType::getParameterRows();

        [&]<size_t... Index> (std::index_sequence<Index...>) {
            (list.add<&multi_parameter::template setParameter<(int) Index>> (this, rows[Index]), ...);
        }(std::make_index_sequence<rows.size()>());
    }

    template <int Index>
    void setParameter (double value) noexcept
    {
        for (auto& state : logicState)
            state.template set<Index> (value);

        send();
    }

    void prepare (const PrepareSpecs& specs) noexcept
    {
        polyHandler = specs.polyHandler;
        logicState.prepare (specs);
    }

    void reset() noexcept
    {
        if constexpr (requires (LogicType& state) { state.reset(); })
            for (auto& state : logicState)
                state.reset();
    }

    void process (const ProcessDataDyn& block) noexcept { advanceAndSend (block.numSamples); }
    void processFrame (Frame) noexcept { advanceAndSend (1); }

    LogicType getDisplayState() const noexcept override { return logicState.getFirst(); }

private:
    bool isVoiceCurrent() const noexcept
    {
        if constexpr (NumVoices == 1)
            return true;
        else
        {
            const auto* handler = polyHandler.load();
            return handler != nullptr && handler->getVoiceIndex() != plyx::Types::PolyHandler::allVoices;
        }
    }

    void send() noexcept
    {
        if (isVoiceCurrent())
            if (auto& state = logicState.get(); state.isReady())
                this->holder.call (state.computeOutput());
    }

    void advanceAndSend (int numSamples) noexcept
    {
        if constexpr (requires (LogicType& state) { state.advance (1.0); })
            logicState.get().advance ((double) numSamples);

        send();
    }

    std::atomic<plyx::Types::PolyHandler*> polyHandler { nullptr };
    PolyData<LogicType, NumVoices> logicState;
};

namespace multilogic
{
/** The node type of a logic, for one voice or for every voice. */
template <typename LogicType>
struct node
{
    template <int NumVoices>
    using type = multi_parameter<NumVoices, parameter::dynamic_base_holder, LogicType>;
};
} // namespace multilogic

} // namespace nodalis::control
