#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>

namespace host
{
/** Ends the command. The text is the one line that the user reads. */
struct Failure : std::runtime_error
{
    explicit Failure (const juce::String& text) : std::runtime_error (text.toStdString()) {}
};
} // namespace host
