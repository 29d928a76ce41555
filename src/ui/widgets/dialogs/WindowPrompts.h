#pragma once

#include "base/async/Prompts.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** Answers prompts for menus and files with JUCE's menus and the system's file chooser. Message thread. */
class WindowPrompts : public Prompts
{
public:
    /** Mixed into a window, or any ancestor, to decide how the widgets inside it ask the user. */
    struct Holder
    {
        virtual ~Holder() = default;
        virtual Prompts& getPrompts() = 0;
    };

    /** Those of the nearest holder around the component, or else ones that the process shares. */
    static Prompts& findFor (juce::Component&);

    void chooseFromMenu (const juce::PopupMenu&, juce::Component* target, Reply<int>) override;
    void chooseFile (const FileRequest&, Reply<std::optional<juce::File>>) override;

private:
    juce::OwnedArray<juce::FileChooser> openChoosers;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WindowPrompts)
};
} // namespace vexa
