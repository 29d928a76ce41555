#pragma once

#include <juce_core/juce_core.h>

#include <span>

/** Every module type that a chain can hold. Presets store the ids and scripts use the positions, so neither may change. */
namespace vexa::ModuleTypes
{
struct Type
{
    const char* id;
    const char* displayName;
};

enum class Family
{
    soundGenerator,
    voiceStartModulator,
    timeVariantModulator,
    envelope,
    effect,
    midiProcessor,
    hardcodedScript
};

std::span<const Type> getTypes (Family) noexcept;

bool isInFamily (const juce::Identifier& type, Family) noexcept;

/** Null if no family has this id. */
const Type* find (const juce::Identifier& type) noexcept;

/** An id that no family has is its own display name. */
juce::String getDisplayName (const juce::Identifier& type);
} // namespace vexa::ModuleTypes
