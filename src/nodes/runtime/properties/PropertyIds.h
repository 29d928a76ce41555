#pragma once

#include <juce_core/juce_core.h>

/** The names in a network's value tree, and the flags of the NodePropertyRegistry. */
namespace nodalis::PropertyIds
{
inline const juce::Identifier ID { "ID" };
inline const juce::Identifier Value { "Value" };
inline const juce::Identifier Parameter { "Parameter" };
inline const juce::Identifier Properties { "Properties" };
inline const juce::Identifier Property { "Property" };
inline const juce::Identifier IsPolyphonic { "IsPolyphonic" };
} // namespace nodalis::PropertyIds
