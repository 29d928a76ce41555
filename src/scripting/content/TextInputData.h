#pragma once

#include "scripting/language/objects/WeakCallbackHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
class MainController;

/** A script's request for one line of text. */
class TextInputData final : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<TextInputData>;

    /** The function gets whether the input was confirmed, and the text. */
    TextInputData (MainController&, ScriptHost*, const juce::var& properties, const juce::var& function);

    /** The component in which the editor is to lie. Empty for the whole interface. */
    const juce::String& getParentId() const noexcept { return parentId; }

    /** Message thread. The editor leaves its parent when the input ends; deleting it before that calls nothing. Null if it has ended. */
    std::unique_ptr<juce::TextEditor> show (juce::Component& parent);

    bool isDone() const noexcept { return done; }

private:
    class Editor;

    void finish (bool confirmed, const juce::String& text);
    juce::Font createFont() const;

    juce::String parentId, initialText, fontName, fontStyle;
    float fontSize;
    juce::Typeface::Ptr typeface;
    juce::Rectangle<int> bounds;
    juce::Colour background, textColour;
    juce::Justification alignment = juce::Justification::centred;

    MainController& controller;
    WeakCallbackHolder callback;
    std::atomic<bool> done { false };
};
} // namespace vexa
