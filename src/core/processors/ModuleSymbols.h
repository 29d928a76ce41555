#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vexa
{
enum class ModuleSymbol
{
    voiceStartModulator,
    timeVariantModulator,
    envelope,
    masterEffect,
    monophonicEffect,
    voiceEffect,
    midiProcessor,
    scriptModule
};

/** The icon of a family of modules, as a shape to fill within 24 by 24. */
juce::Path createModuleSymbol (ModuleSymbol);
} // namespace vexa
