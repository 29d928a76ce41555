#include "frontend/FrontendPrompts.h"

#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/markdown/MarkdownMessageRenderer.h"

namespace vexa
{
namespace
{
class Alert final : public juce::AlertWindow
{
public:
    using Answer = std::function<void (Alert&, bool agreed)>;

    /** The message is set as markdown beside the severity's icon. */
    Alert (MainController& controller, const juce::String& title, const juce::String& message, Prompts::Severity severity, bool canCancel)
        : AlertWindow (title, {}, juce::MessageBoxIconType::NoIcon),
          ownLookAndFeel (createAlertWindowLookAndFeel (controller)),
          body (severity, *ownLookAndFeel, message, std::make_unique<MarkdownMessageRenderer>())
    {
        setLookAndFeel (ownLookAndFeel.get());
        addCustomComponent (&body);
        addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));

        if (canCancel)
            addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    }

    ~Alert() override { setLookAndFeel (nullptr); }

    /** A window that closes counts as a cancellation. */
    static void show (std::unique_ptr<Alert> owned, juce::Component& window, Answer answer)
    {
        auto* alert = owned.release(); // JUCE deletes it after the callback

        window.addAndMakeVisible (alert);
        alert->setCentrePosition (window.getLocalBounds().getCentre());
        alert->enterModalState (true, juce::ModalCallbackFunction::create ([=] (int button) { answer (*alert, button == 1); }), true);
    }

private:
    const std::unique_ptr<juce::LookAndFeel> ownLookAndFeel;
    MessageWithIcon body;
};
} // namespace

void FrontendPrompts::showMessage (const juce::String& title, const juce::String& text, Severity severity)
{
    if (window != nullptr)
        Alert::show (std::make_unique<Alert> (controller, title, text, severity, false), *window, [] (Alert&, bool) {});
}

void FrontendPrompts::askQuestion (const juce::String& title, const juce::String& text, Severity severity, Reply<bool> reply)
{
    if (window == nullptr)
        return Prompts::askQuestion (title, text, severity, std::move (reply));

    Alert::show (std::make_unique<Alert> (controller, title, text, severity, true), *window, [reply] (Alert&, bool agreed) { reply (agreed); });
}

void FrontendPrompts::askForText (const juce::String& title, const juce::String& text, const juce::String& suggestion,
                                  Reply<std::optional<juce::String>> reply)
{
    if (window == nullptr)
        return Prompts::askForText (title, text, suggestion, std::move (reply));

    auto alert = std::make_unique<Alert> (controller, title, text, Severity::Question, true);
    alert->addTextEditor ("Name", suggestion);

    auto* editor = alert->getTextEditor ("Name");

    Alert::show (std::move (alert), *window,
                 [reply] (Alert& shown, bool agreed)
                 { reply (agreed ? std::optional (shown.getTextEditorContents ("Name")) : std::nullopt); });

    // The editor selects its text as it takes the focus, so typing at once replaces the suggested name.
    if (editor->isShowing())
        editor->grabKeyboardFocus();
}
} // namespace vexa
