#pragma once

#include "nodes/runtime/DllBoundaryTempoSyncer.h"
#include "nodes/runtime/VexaDspBase.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis::routing
{
/** Hands its "Value" to the network that holds it, as that network's modulation output. It binds at its first prepare
    to the slot that the network's syncer offers, and stays bound; until then a value goes nowhere.
*/
class public_mod : public VexaDspBase, flags_base
{
public:
    static constexpr NodeTraits traits { .id = "public_mod",
                                         .description = "Creates a modulation signal slot in the compiled node / nested network" };

    public_mod() : flags_base (traits.id, { PropertyIds::IsPublicMod }) {}

    void createParameters (NodeParameterDataList&);

    /** A value equal to the one there leaves the slot's changed flag as it is. */
    void setValue (double value) noexcept;

    void prepare (const PrepareSpecs&) noexcept;

private:
    std::atomic<plyx::Types::DllBoundaryTempoSyncer::ModValue*> slot { nullptr };
};
} // namespace nodalis::routing
