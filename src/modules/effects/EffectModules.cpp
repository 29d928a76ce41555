/*
 * Enters the built-in effect types in the module registry, each under the typeId constant of its
 * own class. The class goes in as the template argument and the id as the function argument, so
 * the two must name the same type on each line. A new built-in effect needs its header included
 * here and one more line in the function.
 */
#include "modules/effects/EffectModules.h"

#include "core/processors/registry/ModuleRegistry.h"
#include "modules/effects/AnalyserEffect.h"
#include "modules/effects/ChorusEffect.h"
#include "modules/effects/ConvolutionEffect.h"
#include "modules/effects/CurveEq.h"
#include "modules/effects/DelayEffect.h"
#include "modules/effects/DynamicsEffect.h"
#include "modules/effects/EmptyFX.h"
#include "modules/effects/GainEffect.h"
#include "modules/effects/HarmonicFilter.h"
#include "modules/effects/MidiMetronome.h"
#include "modules/effects/PhaseFX.h"
#include "modules/effects/PolyFilterEffect.h"
#include "modules/effects/PolyshapeFX.h"
#include "modules/effects/RouteEffect.h"
#include "modules/effects/SaturatorEffect.h"
#include "modules/effects/SendEffect.h"
#include "modules/effects/ShapeFX.h"
#include "modules/effects/SimpleReverbEffect.h"
#include "modules/effects/SlotFX.h"
#include "modules/effects/StereoEffect.h"

namespace vexa
{
// The header only forward-declares ModuleRegistry; the add template needs the full definition
// included here.
void registerEffectModules (ModuleRegistry& registry)
{
    registry.add<AnalyserEffect> (AnalyserEffect::typeId);
    registry.add<ChorusEffect> (ChorusEffect::typeId);
    registry.add<ConvolutionEffect> (ConvolutionEffect::typeId);
    registry.add<CurveEq> (CurveEq::typeId);
    registry.add<DelayEffect> (DelayEffect::typeId);
    registry.add<DynamicsEffect> (DynamicsEffect::typeId);
    registry.add<EmptyFX> (EmptyFX::typeId);
    // The id need not be the class name: this one is "SimpleGain", while EmptyFX uses its own
    // name.
    registry.add<GainEffect> (GainEffect::typeId);
    registry.add<HarmonicFilter> (HarmonicFilter::typeId);
    // HarmonicFilter.h declares this type along with the one before it, so it has no include of
    // its own.
    registry.add<HarmonicMonophonicFilter> (HarmonicMonophonicFilter::typeId);
    registry.add<MidiMetronome> (MidiMetronome::typeId);
    registry.add<PhaseFX> (PhaseFX::typeId);
    registry.add<PolyFilterEffect> (PolyFilterEffect::typeId);
    registry.add<PolyshapeFX> (PolyshapeFX::typeId);
    registry.add<RouteEffect> (RouteEffect::typeId);
    registry.add<SaturatorEffect> (SaturatorEffect::typeId);
    registry.add<SendEffect> (SendEffect::typeId);
    registry.add<ShapeFX> (ShapeFX::typeId);
    registry.add<SimpleReverbEffect> (SimpleReverbEffect::typeId);
    registry.add<SlotFX> (SlotFX::typeId);
    registry.add<StereoEffect> (StereoEffect::typeId);
}
} // namespace vexa
