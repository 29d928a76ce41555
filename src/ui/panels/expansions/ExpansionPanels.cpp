/*
 * Lets a user create, edit, rebuild and encode expansions from one bar. The bar takes its list and
 * its current expansion from the controller's expansion handler and listens to it, so a choice
 * goes from the selector to the handler, and a change in the handler comes back as selector text.
 * Its buttons open a folder chooser, two popups or the encoding window. Popups and window hold
 * expansions by weak reference and test it before use, since an expansion may be deleted while
 * they are open. Encoding runs in run() on a background thread and leaves its outcome for
 * jobFinished() to report.
 */
#include "ui/panels/expansions/ExpansionPanels.h"

#include "base/async/Prompts.h"
#include "core/controller/MainController.h"
#include "pools/expansions/Expansion.h"
#include "pools/expansions/ScriptEncryptedExpansion.h"
#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"
#include "ui/tiles/FloatingTile.h"

namespace vexa
{
namespace
{
// Expansions are numbered from 1 in the selector, so this id stays distinct while there are fewer
// than 4096 of them.
constexpr int noExpansionId = 4096;
} // namespace

// The popup stays with the expansion that is current now; a later switch in the handler does not
// change what it edits.
ExpansionEditPopup::ExpansionEditPopup (MainController& owner)
    : controller (owner), expansion (owner.getExpansionHandler().getCurrentExpansion())
{
    juce::Array<juce::PropertyComponent*> rows;

    if (expansion != nullptr)
    {
        // A deep copy keeps typing away from the live expansion until apply() hands the copy over.
        edited = expansion->getData().tree.createCopy();

        for (int i = 0; i < edited.getNumProperties(); ++i)
        {
            const auto id = edited.getPropertyName (i);
            // The Value refers to the property inside the copied tree, so an edit in the field
            // lands in it without further code. Fields take up to 256 characters on a single line.
            rows.add (new juce::TextPropertyComponent (edited.getPropertyAsValue (id, nullptr), id.toString(), 256, false));
        }
    }

    // The panel takes ownership of the row components, so the raw pointers need no delete here.
    panel.addProperties (rows);
    addAndMakeVisible (panel);

    applyButton.onClick = [this] {
        if (const auto outcome = apply(); outcome.failed())
            controller.getPrompts().showMessage ("Can't change the expansion", outcome.getErrorMessage(), Prompts::Severity::Error);
    };
    applyButton.setEnabled (expansion != nullptr);
    addAndMakeVisible (applyButton);
    // Comes last because it triggers resized(), which lays out the children. Content 100 high
    // gives a popup 140 high: 32 for the button strip and 108 for the panel. Without an expansion
    // the minimum of 60 applies.
    setSize (400, std::max (60, panel.getTotalContentHeight() + 40));
}

// The expansion takes the data first and the info file is written after it, so rejected data never
// reaches saveInfoFile(). The first failure is returned and shown by the button's handler.
juce::Result ExpansionEditPopup::apply()
{
    // The constructor disables the button when there is no expansion, but the weak reference can
    // also turn null later, and apply() is public.
    if (expansion == nullptr)
        return juce::Result::fail ("There is no current expansion");

    if (auto outcome = expansion->setData (edited); outcome.failed())
        return outcome;

    return expansion->saveInfoFile();
}

void ExpansionEditPopup::resized()
{
    auto area = getLocalBounds();
    applyButton.setBounds (area.removeFromBottom (32).reduced (4));
    panel.setBounds (area);
}

//==============================================================================
namespace
{
// One line of the rebuild popup: the expansion's name and a button that initialises it again.
class ExpansionRow final : public juce::Component
{
public:
    explicit ExpansionRow (Expansion& e) : expansion (&e), label ({}, e.getName())
    {
        // The row may outlive its expansion, in which case a click does nothing.
        reload.onClick = [this] {
            if (expansion != nullptr)
                expansion->initialise();
        };
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        addAndMakeVisible (label);
        addAndMakeVisible (reload);
    }

    void resized() override
    {
        auto area = getLocalBounds();
        reload.setBounds (area.removeFromRight (80).reduced (2));
        label.setBounds (area);
    }

private:
    juce::WeakReference<Expansion> expansion;
    juce::Label label;
    juce::TextButton reload { "Rebuild" };
};
} // namespace

ExpansionHandlerPopup::ExpansionHandlerPopup (MainController& controller)
{
    // The handler's list is read once; expansions added later get no row in an open popup.
    for (auto* expansion : controller.getExpansionHandler().getExpansions())
        addAndMakeVisible (*rows.emplace_back (std::make_unique<ExpansionRow> (*expansion)));

    // Three expansions give a height of 90, and an empty list still gives 30. The rows must exist
    // by now, since the size change lays them out.
    setSize (300, std::max (30, (int) rows.size() * 30));
}

void ExpansionHandlerPopup::resized()
{
    auto area = getLocalBounds();

    for (auto& row : rows)
        row->setBounds (area.removeFromTop (30));
}

//==============================================================================
ExpansionEncodingWindow::ExpansionEncodingWindow (MainController& owner, Expansion* toEncode)
    : DialogWindowWithBackgroundThread ("Encode Expansion", createAlertWindowLookAndFeel (owner)), controller (owner), expansion (toEncode)
{
    // The item ids are the enum values themselves, which lets run() cast the chosen id straight
    // back to a type.
    typeSelector.addItem ("Intermediate", (int) Expansion::Type::Intermediate);
    typeSelector.addItem ("Encrypted", (int) Expansion::Type::Encrypted);
    // No notification is sent, so chosenType keeps its initialiser from the header until the user
    // changes the selection. The two starting choices have to agree.
    typeSelector.setSelectedId ((int) Expansion::Type::Intermediate, juce::dontSendNotification);
    typeSelector.setSize (200, 24);
    // The id is copied into an atomic because run() must not touch a component from its thread.
    typeSelector.onChange = [this] { chosenType = typeSelector.getSelectedId(); };
    addCustomComponent (&typeSelector);
    addStatusAndButtons();
}

ExpansionEncodingWindow::~ExpansionEncodingWindow()
{
    // The job reads the chosen type; the alert window would lay its selector out again once the selector is gone.
    stopThread();

    // The remaining components move down after each removal, so index 0 is the right one until
    // none is left.
    while (getNumCustomComponents() > 0)
        removeCustomComponent (0);
}

// Runs on the background thread. It shows no prompt itself but stores a result, also when the
// expansion was deleted before the job began.
void ExpansionEncodingWindow::run()
{
    if (expansion == nullptr)
    {
        result = juce::Result::fail ("The expansion is gone");
        return;
    }

    showStatusMessage ("Encoding " + expansion->getName());
    result = ScriptEncryptedExpansion::encode (*expansion, (Expansion::Type) chosenType.load());
}

void ExpansionEncodingWindow::jobFinished()
{
    if (result.wasOk())
        controller.getPrompts().showMessage ("Expansion encoded", "The expansion was encoded.", Prompts::Severity::Info);
    else
        controller.getPrompts().showMessage ("Encoding failed", result.getErrorMessage(), Prompts::Severity::Error);
}

//==============================================================================
ExpansionEditBar::ExpansionEditBar (FloatingTile* parent) : FloatingTileContent (parent)
{
    // The names are also the keys for the icons in ExpansionPathFactory, for getButton() and for
    // the branches in buttonClicked(), so a renamed button has to change in those places too.
    const std::pair<const char*, const char*> rows[] = {
        { "New", "Create a new expansion pack folder" },
        { "Edit", "Edit the current expansion" },
        { "Rebuild", "Refresh the expansion pack data" },
        { "Encode", "Encode this expansion pack" },
    };

    for (const auto& [name, tooltip] : rows)
    {
        auto& button = *buttons.emplace_back (std::make_unique<VexaShapeButton> (name, this, factory));
        button.setTooltip (tooltip);
    }

    selector.setTextWhenNothingSelected ("Select Expansion");
    selector.setTextWhenNoChoicesAvailable ("No Expansions available");
    selector.setLookAndFeel (&getGlobalLookAndFeel (*getMainController()));
    GlobalVexaLookAndFeel::setDefaultColours (selector);
    selector.addListener (this);
    // The selector already has its listener, but refresh() fills it without notifying, so building
    // the list does not set the current expansion.
    refresh();
    getMainController()->getExpansionHandler().addListener (this);

    addAndMakeVisible (selector);

    for (auto& button : buttons)
        addAndMakeVisible (*button);
}

ExpansionEditBar::~ExpansionEditBar()
{
    // The handler must not keep a pointer to a bar that is being destroyed.
    if (auto* controller = getMainController())
        controller->getExpansionHandler().removeListener (this);

    selector.setLookAndFeel (nullptr);
}

// Searches by name and throws std::out_of_range for an unknown one, so the reference it returns is
// valid as long as the bar lives.
juce::Button& ExpansionEditBar::getButton (const juce::String& name) const
{
    for (const auto& button : buttons)
        if (button->getName() == name)
            return *button;

    throw std::out_of_range (name.toStdString());
}

// Clearing also drops the selection, and nothing is selected again here, so the box shows its
// placeholder until a text or an item is set.
void ExpansionEditBar::refresh()
{
    selector.clear (juce::dontSendNotification);
    selector.addItem ("No expansion", noExpansionId);

    // An expansion without a name gets no item, but keeps its number.
    const auto expansions = getMainController()->getExpansionHandler().getExpansions();

    // Id 0 means "nothing selected" in a JUCE combo box, hence the offset of 1. With three
    // expansions of which the second has no name, the ids are 1 and 3.
    for (size_t i = 0; i < expansions.size(); ++i)
        if (const auto name = expansions[i]->getName(); name.isNotEmpty())
            selector.addItem (name, (int) i + 1);
}

void ExpansionEditBar::currentExpansionChanged (Expansion* expansion)
{
    // Staying silent breaks the circle: a notification would call comboBoxChanged(), which would
    // set the current expansion in the handler again.
    selector.setText (expansion != nullptr ? expansion->getName() : juce::String ("No expansion"), juce::dontSendNotification);
}

void ExpansionEditBar::comboBoxChanged (juce::ComboBox*)
{
    auto& handler = getMainController()->getExpansionHandler();
    // The handler is asked by the shown text, not by the item id; the "No expansion" entry is
    // turned into an empty name.
    handler.setCurrentExpansionByName (selector.getText() == "No expansion" ? juce::String() : selector.getText());
}

void ExpansionEditBar::buttonClicked (juce::Button* button)
{
    auto& controller = *getMainController();
    auto& handler = controller.getExpansionHandler();
    const auto name = button->getName();
    auto* tile = getParentTile();

    if (name == "New")
    {
        Prompts::FileRequest request;
        request.kind = Prompts::FileRequest::Kind::Folder;
        request.title = "Create new Expansion";
        request.start = handler.getExpansionFolder();

        // The answer may come after the bar is gone, so the callback holds a SafePointer and
        // captures none of the local references. An empty optional ends it without creating
        // anything.
        controller.getPrompts().chooseFile (request, [bar = juce::Component::SafePointer (this)] (std::optional<juce::File> folder) {
            if (bar == nullptr || ! folder)
                return;

            bar->getMainController()->getExpansionHandler().createNewExpansion (*folder);
            // Follows the creation so that the list is read with the new expansion in it.
            bar->refresh();
        });
    }
    else if (name == "Edit" && tile != nullptr)
    {
        // The popup is anchored at the centre of the clicked button. Without a parent tile there
        // is nothing to show it in, and the click is ignored.
        tile->showComponentInRootPopup (std::make_unique<ExpansionEditPopup> (controller), button, button->getLocalBounds().getCentre());
    }
    else if (name == "Rebuild" && tile != nullptr)
    {
        tile->showComponentInRootPopup (std::make_unique<ExpansionHandlerPopup> (controller), button, button->getLocalBounds().getCentre());
    }
    else if (name == "Encode")
    {
        // Without a current expansion there is nothing to encode; outside the plug-in window it is not shown.
        if (auto* current = handler.getCurrentExpansion())
            if (auto window = std::make_unique<ExpansionEncodingWindow> (controller, current); window->setModalBaseWindowComponent (this))
                window.release(); // the plug-in window owns it now
    }
}

// From left to right: New, selector, Rebuild, Edit, Encode. At 400 by 28 the buttons are 28 wide:
// New starts at 3, Rebuild, Edit and Encode at 313, 341 and 369. After both gaps of 15 the
// selector's space runs from 46 to 298, and growing it by 1 gives x 45 and width 254.
void ExpansionEditBar::resized()
{
    const auto h = getHeight();
    auto area = juce::Rectangle<int> (3, 3, std::max (0, getWidth() - 6), std::max (0, h - 6));
    // Cuts a slot as wide as the bar is high, or whatever is left in a narrow bar. Calls from the
    // right place their buttons from the outer edge inwards, so their order matters.
    const auto take = [&] (bool fromLeft) {
        const auto width = std::min (h, area.getWidth());
        return fromLeft ? area.removeFromLeft (width) : area.removeFromRight (width);
    };

    getButton ("New").setBounds (take (true));
    area.removeFromLeft (std::min (15, area.getWidth()));
    getButton ("Encode").setBounds (take (false));
    getButton ("Edit").setBounds (take (false));
    getButton ("Rebuild").setBounds (take (false));
    area.removeFromRight (std::min (15, area.getWidth()));
    selector.setBounds (area.expanded (1));
}
} // namespace vexa
