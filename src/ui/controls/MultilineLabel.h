#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** The component of a script label. It can edit several lines, and hide its text behind stars. */
class MultilineLabel : public juce::Label
{
public:
    explicit MultilineLabel (const juce::String& name) : Label (name) {}

    void setPasswordMode (bool);
    void setMultiline (bool shouldBeMultiline) noexcept { multiline = shouldBeMultiline; }

    void paint (juce::Graphics&) override;

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    bool passwordMode = false, multiline = false;
};
} // namespace vexa
