/*
 * Asks the user for a menu choice or a file and passes the answer to a reply function later,
 * without blocking. findFor() picks the prompts of the nearest holder, else a shared instance.
 */
#include "ui/widgets/dialogs/WindowPrompts.h"

#include "base/async/SafeAsyncCall.h"
#include "ui/style/look_and_feel/PopupLookAndFeel.h"
#include "ui/widgets/ComponentTree.h"

namespace vexa
{
namespace
{
// Made at the first getInstance() and deleted by JUCE at shutdown, when the destructor clears the
// singleton pointer.
struct SharedPrompts final : WindowPrompts, juce::DeletedAtShutdown
{
    ~SharedPrompts() override { clearSingletonInstance(); }

    JUCE_DECLARE_SINGLETON (SharedPrompts, false)
};

JUCE_IMPLEMENT_SINGLETON (SharedPrompts)

int getChooserFlags (Prompts::FileRequest::Kind kind)
{
    using Browser = juce::FileBrowserComponent;
    using enum Prompts::FileRequest::Kind;

    if (kind == Save)
        return Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting;

    return Browser::openMode | (kind == Folder ? Browser::canSelectDirectories : Browser::canSelectFiles);
}
} // namespace

Prompts& WindowPrompts::findFor (juce::Component& component)
{
    auto* holder = findEnclosing<Holder> (&component);
    return holder != nullptr ? holder->getPrompts() : *SharedPrompts::getInstance();
}

void WindowPrompts::chooseFromMenu (const juce::PopupMenu& menu, juce::Component* target, Reply<int> reply)
{
    // JUCE replies with 0 when the menu is dismissed without a choice.
    juce::PopupMenu (menu).showMenuAsync (PopupLookAndFeel::getMenuOptions (target, true), std::move (reply));
}

void WindowPrompts::chooseFile (const FileRequest& request, Reply<std::optional<juce::File>> reply)
{
    // Held in the list while it is open, as deleting a chooser ends its dialog.
    auto* chooser = openChoosers.add (std::make_unique<juce::FileChooser> (request.title, request.start, request.wildcard));

    // A chooser cannot be deleted from inside its own callback.
    const auto finish = [chooser, reply = std::move (reply)] (WindowPrompts& prompts)
    {
        // Fetched before the removal, which deletes the chooser. A cancelled one gives an empty
        // file, passed on as nullopt.
        const auto file = chooser->getResult();
        prompts.openChoosers.removeObject (chooser);

        if (reply)
            reply (file == juce::File() ? std::nullopt : std::optional (file));
    };

    chooser->launchAsync (getChooserFlags (request.kind), [this, finish] (const auto&) { SafeAsyncCall::callAsync (*this, finish); });
}
} // namespace vexa
