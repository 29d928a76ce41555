#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

namespace vexa
{
/** The text of one callback of a script. Any thread; the audio thread only asks whether it is active. */
class SnippetDocument
{
public:
    /** The parameters' names are separated by spaces. */
    explicit SnippetDocument (const juce::Identifier& callbackName, const juce::String& parameterNames = {});

    const juce::Identifier& getCallbackName() const noexcept { return name; }
    int getNumArgs() const noexcept { return parameters.size(); }

    /** What marks the start of this callback in a whole script. */
    juce::String getHeader() const { return "function " + name.toString() + "("; }

    void replaceContent (const juce::String& code);

    /** The empty template, unless the callback is active. */
    juce::String getSnippetAsFunction() const;

    /** Whether the text differs from the template in more than white space. */
    bool isActive() const noexcept { return active; }

private:
    juce::String makeEmptyText() const;

    const juce::Identifier name;
    const juce::StringArray parameters;

    mutable std::mutex lock;
    juce::String text;
    std::atomic<bool> active { false };
};
} // namespace vexa
