#pragma once

#include "nodes/runtime/VexaDspBase.h"
#include "nodes/runtime/parameter/DynamicParameter.h"
#include "nodes/runtime/properties/PropertyIds.h"

#include <span>

namespace nodalis::control::pimpl
{
/** The output of a control node with one output, and its registration as a control node. */
template <typename ParameterType>
struct parameter_node_base : flags_base
{
    explicit parameter_node_base (const char* nodeId);

    ParameterType* getParameterHolder() noexcept { return &holder; }

    ParameterType holder;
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
