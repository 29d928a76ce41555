/*
 * Shows the documentation in a tile and lets the user switch to editing it in a local repository
 * folder. Reading the panel's properties creates the preview once, gives it fonts and colours, and
 * opens either the panel's own text or the start page. The preview handles requests to edit a page
 * or switch the mode. Its questions are answered in callbacks, which hold the preview weakly and
 * check it before use. A switch that goes through ends in applyEditing(), which sets the state,
 * opens the updater dialog and then adjusts the surrounding tiles.
 */
#include "ui/panels/docs/MarkdownPreviewPanel.h"

#include "core/controller/MainController.h"
#include "base/async/Prompts.h"
#include "ui/markdown/FrontMatter.h"
#include "ui/markdown/MarkdownLinkResolvers.h"
#include "ui/markdown/docs/DocUpdater.h"
#include "ui/markdown/docs/MarkdownDatabaseTreeview.h"
#include "ui/markdown/docs/MarkdownPreviewPage.h"
#include "ui/markdown/docs/MarkdownPreviewTopbar.h"
#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/panels/PanelProperties.h"
#include "ui/style/Fonts.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/containers/FloatingTileContainer.h"
#include "ui/tiles/ProjectDocDatabaseHolder.h"
#include "core/controller/FontRegistry.h"

namespace vexa
{
VexaMarkdownPreview::VexaMarkdownPreview (MainController& mc, ProjectDocDatabaseHolder& holder)
    : MarkdownPreview (holder), controller (mc), docHolder (holder)
{
}

VexaMarkdownPreview::~VexaMarkdownPreview()
{
    // The dialog may sit in a window outside the preview, so it is deleted explicitly. If it has
    // already gone, the SafePointer gives null.
    if (auto* shown = updater.getComponent())
        delete shown;
}

bool VexaMarkdownPreview::isRepositoryFolder (const juce::File& folder)
{
    return folder.isDirectory() && folder.getChildFile ("vexa-modules").isDirectory();
}

// Sent without notification, so that setting the button from code does not come back as a click
// that switches the mode again.
void VexaMarkdownPreview::setEditButton (bool on) { getToolbar().editButton.setToggleState (on, juce::dontSendNotification); }

void VexaMarkdownPreview::editCurrentPage (const DocLink& link, bool showExactContent)
{
    if (showExactContent)
        return; // there is no editor tile to show the text in

    // The first resolver that knows an existing file for the page has it; else it is the link's below the root.
    for (const auto& resolver : getRenderer().getLinkResolvers())
        if (resolver->getFileToEdit (link).existsAsFile())
            return; // there is no editor tile to open it in

    const auto candidate = link.getMarkdownFile (getRootFolder());

    if (candidate.existsAsFile())
        return;

    // The answer can arrive after this function has returned and even after the preview is
    // deleted, so the callback takes the preview weakly and the file, link and author as copies.
    juce::WeakReference<VexaMarkdownPreview> safe (this);
    const auto plainLink = link.toString (DocLink::Format::Full);

    controller.getPrompts().askQuestion (
        "No file found", "Do you want to create the file " + candidate.getFullPathName(), Prompts::Severity::Question,
        [safe, candidate, plainLink, author = docHolder.getDefaultPageAuthor()] (bool create)
        {
            if (safe == nullptr || ! create)
                return;

            // The page may lie in a folder that doesn't exist yet. createDirectory() also succeeds
            // for an existing one; if it fails, the empty File leads to the message below, as does
            // a template that could not be written.
            const auto folder = candidate.getParentDirectory();
            const auto created = folder.createDirectory().wasOk()
                                     ? createMarkdownTemplateFile (folder, candidate.getFileNameWithoutExtension(), "Please enter a brief description.", author)
                                     : juce::File();

            if (! created.existsAsFile())
                safe->controller.getPrompts().showMessage ("File not found", "The file for the URL " + plainLink + " + wasn't found.",
                                                           Prompts::Severity::Info);
        });
}

void VexaMarkdownPreview::enableEditing (bool shouldEdit)
{
    // Asking for the current state does nothing, so no second question or dialog appears for it.
    if (shouldEdit == editingEnabled)
        return;

    // Switching off needs no folder, and a valid one that is already set makes the questions
    // unnecessary.
    if (! shouldEdit || isRepositoryFolder (docHolder.getLocalRepositoryFolder()))
    {
        applyEditing (shouldEdit);
        return;
    }

    juce::WeakReference<VexaMarkdownPreview> safe (this);
    auto& prompts = controller.getPrompts();

    prompts.askQuestion (
        "Setup documentation repository for editing",
        "You haven't setup a folder for the vexa_documentation repository. Do you want to do this now?\nIf you want to edit this "
        "documentation, you have to clone the vexa_documentation repository and select the folder here.",
        Prompts::Severity::Question,
        [safe] (bool setUp)
        {
            if (safe == nullptr)
                return;

            if (! setUp)
            {
                // editingEnabled is still false at this point, as applyEditing() alone changes it.
                // Just the button has to be put back.
                safe->setEditButton (false);
                return;
            }

            Prompts::FileRequest request;
            request.kind = Prompts::FileRequest::Kind::Folder;
            request.title = "Select vexa_documentation repository folder";
            request.wildcard = "*";

            safe->controller.getPrompts().chooseFile (request, [safe] (std::optional<juce::File> chosen)
            {
                // Checked again, since the preview can be deleted while the file chooser is open.
                if (safe == nullptr)
                    return;

                auto& asker = safe->controller.getPrompts();

                if (chosen.has_value())
                {
                    // Tested before it is stored, so a folder chosen here reaches the holder only
                    // if it contains "vexa-modules".
                    if (! isRepositoryFolder (*chosen))
                    {
                        asker.showMessage ("Invalid folder",
                                           "The directory you specified isn't the repository root folder.\nPlease pull the latest "
                                           "state and select the root folder",
                                           Prompts::Severity::Error);
                        safe->setEditButton (false);
                        return;
                    }

                    // Kept in the holder, which is where the check at the top of enableEditing()
                    // looks at the next switch.
                    safe->docHolder.setLocalRepositoryFolder (*chosen);
                    asker.showMessage ("Success",
                                       "You've setup the documentation folder successfully. You can start editing the files and make "
                                       "pull requests to improve this documentation.",
                                       Prompts::Severity::Info);
                }

                safe->applyEditing (true);
            });
        });
}

void VexaMarkdownPreview::applyEditing (bool shouldEdit)
{
    // Set before the dialog is made, because openUpdater reads this state for the dialog and for
    // the tiles.
    editingEnabled = shouldEdit;
    setEditButton (shouldEdit);

    juce::WeakReference<VexaMarkdownPreview> safe (this);
    // Serves both directions: called directly when editing starts, and as the answer's callback
    // when it ends. In the second case the user's yes or no becomes fromEdits, so the dialog opens
    // for either answer.
    const auto openUpdater = [safe] (bool fromEdits)
    {
        if (safe == nullptr)
            return;

        // At most one dialog exists at a time. Deleting the old one also clears the SafePointer
        // before it takes the new one.
        if (auto* old = safe->updater.getComponent())
            delete old;

        // From the edits the dialog offers its choice of actions; otherwise it starts its update at once.
        auto* dialog = new DocUpdater (safe->docHolder, ! fromEdits, safe->editingEnabled, &safe->controller.getPrompts(),
                                       createAlertWindowLookAndFeel (safe->controller));
        safe->updater = dialog;

        // Outside a window that shows such dialogs, it is shown over the preview.
        if (! dialog->setModalBaseWindowComponent (safe.get()))
        {
            safe->addAndMakeVisible (dialog);
            dialog->setCentrePosition (safe->getLocalBounds().getCentre());
        }

        // Part of the callback, so on switching off the tiles keep their editing layout until the
        // question is answered.
        safe->showEditingInTiles();
    };

    if (shouldEdit)
        openUpdater (false);
    else
        controller.getPrompts().askQuestion ("Update local cached documentation",
                                             "Do you want to update the local cached documentation from your edited files",
                                             Prompts::Severity::Question, openUpdater);
}

void VexaMarkdownPreview::showEditingInTiles()
{
    auto* tile = findParentComponentOfClass<FloatingTile>();

    // A preview can also be used outside a tile; it then has no title or neighbours to change.
    if (tile == nullptr)
        return;

    if (auto* panel = tile->getCurrentFloatingPanel())
        panel->setTitleText (editingEnabled ? "Preview" : "VEXA Documentation");

    // The tiles in front of it hold the pages and their editor while the documentation is edited.
    if (auto* container = tile->getParentContainer())
        for (int i = 0; i < std::min (2, container->getNumTiles()); ++i)
            container->getTile (i)->getLayoutData().setVisible (editingEnabled);

    // Visibility was changed in the layout data, so the layout is refreshed from the root before
    // the tile is repainted.
    tile->refreshRootLayout();
    tile->repaint();
}

MarkdownPreviewPanel::MarkdownPreviewPanel (FloatingTile* parent) : FloatingTileContent (parent)
{
    // The order must match SpecialPanelIds, since values are read and stored by index: ShowToc is
    // the first after the base's properties, CustomContent the last. A new property needs its
    // place in both lists and in toDynamicObject().
    registerProperty ("ShowToc", true);
    registerProperty ("ShowSearch", true);
    registerProperty ("ShowBack", true);
    registerProperty ("BoldFontName", "");
    registerProperty ("FixTocWidth", -1);
    registerProperty ("StartURL", "/");
    registerProperty ("ServerUpdateURL", "");
    registerProperty ("CustomContent", "");

    // Colours are ARGB. An alpha of 00 makes the default background fully transparent, so paint()
    // covers nothing until a layout sets another colour.
    setDefaultPanelColour (PanelColour::bgColour, juce::Colour (0x00000000));
    setDefaultPanelColour (PanelColour::textColour, juce::Colour (0xffffffff));
    setDefaultPanelColour (PanelColour::itemColour1, juce::Colour (0xff90ffb1));
    setDefaultPanelColour (PanelColour::itemColour2, juce::Colour (0xff708090));
    setDefaultPanelColour (PanelColour::itemColour3, juce::Colour (0xff222222));
}

MarkdownPreviewPanel::~MarkdownPreviewPanel() { preview.reset(); }

void MarkdownPreviewPanel::fromDynamicObject (const juce::var& object)
{
    // The base goes first; the font and panel colours used below are looked up after it has read
    // the object.
    FloatingTileContent::fromDynamicObject (object);
    PanelProperties::read (*this, object);

    // Set in the panels' default bold font, all body text would be bold and "**" would show nothing: it takes the regular face.
    styleData.font = makePlainFont (getFont());
    // Taken from the font itself, so that a special bold font is made at the same height as the
    // body text.
    styleData.fontSize = styleData.font.getHeight();
    styleData.useSpecialBoldFont = false;

    if (const auto boldName = getPropertyValue (BoldFontName).toString(); boldName.isNotEmpty())
    {
        // The flag is reset above on each reading, so a layout without a bold name drops an
        // earlier one from the style.
        styleData.useSpecialBoldFont = true;
        styleData.boldFont = getMainController()->getFonts().getFontFromString (boldName, styleData.fontSize);
    }

    styleData.bgColour = findPanelColour (PanelColour::bgColour);
    styleData.textColour = findPanelColour (PanelColour::textColour);
    styleData.headlineColour = findPanelColour (PanelColour::itemColour1);
    styleData.linkColour = findPanelColour (PanelColour::itemColour2);

    // Last, because it hands the finished styleData to the page.
    initPanel();
}

int MarkdownPreviewPanel::getViewOptions()
{
    const auto search = (bool) getPropertyValue (ShowSearch).getValue(), back = (bool) getPropertyValue (ShowBack).getValue();
    auto options = (int) MarkdownPreview::EditButtons;
    // The toolbar carries both the search field and the back buttons, so either one brings it in.
    // With ShowBack alone set, the result is EditButtons, Toolbar and BackButtons.
    options |= search || back ? (int) MarkdownPreview::Toolbar : 0;
    options |= search ? (int) MarkdownPreview::Search : 0;
    options |= back ? (int) MarkdownPreview::BackButtons : 0;
    options |= (bool) getPropertyValue (ShowToc).getValue() ? (int) MarkdownPreview::Toc : 0;
    return options;
}

void MarkdownPreviewPanel::initPanel()
{
    // The preview is made once: later readings change the properties, not what it shows.
    if (preview != nullptr)
        return;

    auto& holder = getMainController()->getService<ProjectDocDatabaseHolder>();
    preview = std::make_unique<VexaMarkdownPreview> (*getMainController(), holder);
    addAndMakeVisible (*preview);

    preview->getTree().setFixedWidth ((int) getPropertyValue (FixTocWidth).getValue());
    preview->setVisibleParts (getViewOptions());
    preview->getTree().setBackgroundColour (findPanelColour (PanelColour::itemColour3));
    // The page hands its own copy to the renderer whenever it shows a text or zooms.
    preview->getPage().applyStyleData (styleData);
    holder.setCurrentPreview (preview.get());

    if (const auto content = getPropertyValue (CustomContent).toString(); content.isNotEmpty())
    {
        // A text of the panel's own is no page of the documentation: no footer leads to a next page or its
        // discussion, and the table of contents lists the text's headings.
        preview->getRenderer().setFooterFactory ({});
        preview->setText (content, true);
        preview->getTree().showHeadingsOfPage();
    }
    else
    {
        // The database is rebuilt before the start page is opened, so the link is followed with
        // current contents.
        holder.rebuildDatabase();
        preview->getRenderer().gotoLink (DocLink (holder.getPagesRootFolder(), getPropertyValue (StartURL).toString()));
    }

    // Earlier calls of both methods returned at once because there was no preview, so they are
    // repeated now that it exists.
    visibilityChanged();
    resized();
}

void MarkdownPreviewPanel::visibilityChanged()
{
    // A hidden panel leaves the holder's address alone; being shown later calls this again.
    if (preview == nullptr || ! isVisible())
        return;

    // Text that doesn't look like a web address is ignored, and the holder keeps the URL it has.
    if (const auto address = getPropertyValue (ServerUpdateURL).toString(); juce::URL::isProbablyAWebsiteURL (address))
        getMainController()->getService<ProjectDocDatabaseHolder>().setProjectURL (juce::URL (address));
}

juce::var MarkdownPreviewPanel::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();
    // getPropertyValue() can't be called on a const panel; the cast serves reading the values, and
    // nothing is changed through it.
    auto& editable = const_cast<MarkdownPreviewPanel&> (*this);

    // Stored layouts have the buttons first, and in the reverse of their index order.
    for (const auto index : { ShowBack, ShowSearch, ShowToc, BoldFontName, FixTocWidth, StartURL, ServerUpdateURL, CustomContent })
        storePropertyInObject (object, index, editable.getPropertyValue (index).getValue(), getDefaultProperty (index));

    return object;
}

void MarkdownPreviewPanel::paint (juce::Graphics& g) { g.fillAll (findPanelColour (PanelColour::bgColour)); }

void MarkdownPreviewPanel::resized()
{
    // Layout can reach the panel before its properties are read, when there is no preview yet.
    if (preview == nullptr)
        return;

    auto* tile = getParentTile();

    if (tile == nullptr)
    {
        preview->setBounds (getLocalBounds());
        return;
    }

    // The tile's size, not the panel's; the panel already sits below the tile's title bar.
    const auto top = tile->isTitleBarShown() ? 18 : 0;
    // A folded tile gives the preview an empty area. Otherwise a 600 by 400 tile with its title
    // bar shown gives 600 by 382, and the max keeps a tile lower than 18 pixels from yielding a
    // negative height.
    preview->setBounds (tile->getLayoutData().isFolded() ? juce::Rectangle<int>()
                                                         : juce::Rectangle<int> (0, 0, tile->getWidth(), std::max (0, tile->getHeight() - top)));
}
} // namespace vexa
