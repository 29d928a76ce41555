#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace juce
{
class Component;
class PopupMenu;
} // namespace juce

namespace vexa
{
/** How code that knows no windows asks the user something.

    Every call returns at once, because a nested message loop is not safe inside a host. The answer comes later on the
    message thread, exactly once, and possibly after the asker has gone: capture weakly.

    This base class has nobody to ask, and so declines everything. The window overrides it with dialogs, a test with answers.
*/
class Prompts
{
public:
    enum class Severity
    {
        Info,
        Warning,
        Question,
        Error,
        Plain ///< shown without an icon
    };

    struct FileRequest
    {
        enum class Kind
        {
            Open,
            Save,
            Folder
        };

        Kind kind = Kind::Open;
        juce::String title, wildcard;
        juce::File start;
    };

    template <typename Answer>
    using Reply = std::function<void (Answer)>;

    virtual ~Prompts() = default;

    virtual void showMessage (const juce::String& title, const juce::String& text, Severity);
    virtual void askQuestion (const juce::String& title, const juce::String& text, Severity, Reply<bool>);
    virtual void askForText (const juce::String& title, const juce::String& text, const juce::String& suggestion,
                             Reply<std::optional<juce::String>>);

    /** The answer is the chosen item's id, or 0. Without a target the menu opens at the mouse. */
    virtual void chooseFromMenu (const juce::PopupMenu&, juce::Component* target, Reply<int>);
    virtual void chooseFile (const FileRequest&, Reply<std::optional<juce::File>>);
};
} // namespace vexa
