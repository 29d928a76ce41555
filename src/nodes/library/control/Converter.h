/*
 * Wires a conversion logic to a single parameter: a write to it is converted and handed to the
 * holder within the same call. The logic takes its mode in initialise() and its sample rate in
 * prepare(), and the node itself stores no value.
 */
#pragma once

#include "nodes/library/control/ControlBase.h"
#include "nodes/library/control/ConversionLogic.h"

namespace nodalis::control
{
/** Converts every value by its mode's unit conversion and sends the result unscaled. A mode change waits for the next
    value.
*/
template <typename ParameterType, typename ConverterClass>
class converter : public VexaDspBase, public mothernode, pimpl::templated_mode, public pimpl::parameter_node_base<ParameterType>
{
public:
    static constexpr NodeTraits traits { .id = "converter", .description = "converts a control value" };

    converter() : templated_mode (traits.id, "conversion_logic"), pimpl::parameter_node_base<ParameterType> (traits.id)
    {
        pimpl::no_mod_normalisation (traits.id, unscaledInputs);
    }

    using pimpl::parameter_node_base<ParameterType>::getParameterHolder;

    void createParameters (NodeParameterDataList& list) { list.add<&converter::setValue> (this, { .name = "Value" }); }

    void setValue (double value) noexcept
    {
        // An empty result makes no call at all, so a value without a finite conversion sends
        // nothing rather than 0.
        if (const auto converted = logic.convert (value))
            this->holder.call (*converted);
    }

    void initialise (NodeContext& context) { logic.initialise (context); }
    // Until this runs, the rate in conversion_logic::dynamic is 0 and its modes that count samples
    // give 0.
    void prepare (const PrepareSpecs& specs) noexcept { logic.prepare (specs.sampleRate); }

    ConverterClass logic;

private:
    static constexpr std::array<const char*, 1> unscaledInputs { "Value" };
};
} // namespace nodalis::control
