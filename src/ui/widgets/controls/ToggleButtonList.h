#pragma once

#include "ui/style/look_and_feel/BlackTextButtonLookAndFeel.h"

namespace vexa
{
/** A column of check boxes, as high as they need. */
class ToggleButtonList final : public juce::Component, public juce::Timer
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void rowToggled (ToggleButtonList*, int row, bool state) = 0;

        /** Called by the list's timer, once that has been started. */
        virtual void periodicCheck (ToggleButtonList*) {}
    };

    ToggleButtonList (const juce::StringArray& names, Listener*);
    ~ToggleButtonList() override { setLookAndFeel (nullptr); }

    void rebuild (const juce::StringArray& names);
    void setValue (int row, bool state, juce::NotificationType = juce::dontSendNotification);
    void setTextColourAndFont (juce::Colour, const juce::Font&);

    void resized() override;
    void timerCallback() override;

private:
    BlackTextButtonLookAndFeel laf;
    Listener* const listener;
    juce::OwnedArray<juce::ToggleButton> buttons;
};

/** Edits a bit mask: bit i is option i. */
class ToggleButtonListPropertyComponent final : public juce::PropertyComponent,
                                                private ToggleButtonList::Listener,
                                                private juce::Value::Listener
{
public:
    ToggleButtonListPropertyComponent (const juce::String& name, const juce::Value& mask, const juce::StringArray& options);

    void refresh() override;

private:
    void rowToggled (ToggleButtonList*, int row, bool state) override;
    void valueChanged (juce::Value&) override { refresh(); }

    juce::Value value;
    ToggleButtonList list;
};
} // namespace vexa
