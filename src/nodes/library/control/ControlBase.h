#pragma once

#include "nodes/runtime/VexaDspBase.h"
#include "nodes/runtime/parameter/DynamicParameter.h"
#include "nodes/runtime/properties/PropertyIds.h"

#include <span>

namespace nodalis::control::pimpl
{
/** The output of a control node, and its registration as a control node. The output is one holder, or a list of
    outputs, or a holder for each clone; only a single holder is what a graph asks for with getParameterHolder().
*/
template <typename ParameterType>
struct parameter_node_base : flags_base
{
    explicit parameter_node_base (const char* nodeId) : flags_base (nodeId, { PropertyIds::IsControlNode }) {}

    parameter::dynamic_base_holder* getParameterHolder() noexcept
    {
        if constexpr (std::is_base_of_v<parameter::dynamic_base_holder, ParameterType>)
            return &holder;
        else
            return nullptr;
    }

    ParameterType holder;
};

/** The modulation value of a node that the host takes after each block, and whether it is new since the last take. */
struct mod_value
{
    void set (float newValue) noexcept
    {
        value = newValue;
        changed = true;
    }

    /** A value equal to the last one is not sent again. */
    void setIfDifferent (float newValue) noexcept
    {
        if (newValue != value)
            set (newValue);
    }

    void withdraw() noexcept { changed = false; }

    /** True, once, after each new value. */
    bool take (double& result) noexcept
    {
        if (! changed)
            return false;

        changed = false;
        result = value;
        return true;
    }

    float value = 0.0f;
    bool changed = false;
};

/** Registers a node whose output is passed on unscaled, with the names of its inputs that take unscaled values. */
struct no_mod_normalisation
{
    no_mod_normalisation (const char* nodeId, std::span<const char* const> unscaledParameters);
};
/** Registers a node whose logic its "Mode" property chooses from a namespace of logics. */
struct templated_mode
{
    templated_mode (const char* nodeId, const char* modeNamespace);
};
} // namespace nodalis::control::pimpl
