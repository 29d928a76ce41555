#include "ui/panels/docs/MarkdownPreviewPanel.h"

#include "core/controller/MainController.h"
#include "base/async/Prompts.h"
#include "ui/markdown/FrontMatter.h"
#include "ui/markdown/docs/DocUpdater.h"
#include "ui/markdown/docs/MarkdownPreviewTopbar.h"
#include "ui/panels/PanelProperties.h"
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
    if (auto* shown = updater.getComponent())
        delete shown;
}

bool VexaMarkdownPreview::isRepositoryFolder (const juce::File& folder)
{
    return folder.isDirectory() && folder.getChildFile ("vexa-modules").isDirectory();
}

void VexaMarkdownPreview::setEditButton (bool on) { getToolbar().editButton.setToggleState (on, juce::dontSendNotification); }

void VexaMarkdownPreview::editCurrentPage (const DocLink& link, bool showExactContent)
{
    if (showExactContent)
        return; // there is no editor tile to show the text in

    // No resolver of this documentation knows a file of its own, so the page's file is the link's below the root.
    const auto candidate = link.getMarkdownFile (getRootFolder());

    if (candidate.existsAsFile())
        return;

    juce::WeakReference<VexaMarkdownPreview> safe (this);
    const auto plainLink = link.toString (DocLink::Format::Full);

    controller.getPrompts().askQuestion (
        "No file found", "Do you want to create the file " + candidate.getFullPathName(), Prompts::Severity::Question,
        [safe, candidate, plainLink] (bool create)
        {
            if (safe == nullptr || ! create)
                return;

            const auto folder = candidate.getParentDirectory();
            const auto created = folder.createDirectory().wasOk()
                                     ? createMarkdownTemplateFile (folder, candidate.getFileNameWithoutExtension(), "Please enter a brief description.", {})
                                     : juce::File();

            if (! created.existsAsFile())
                safe->controller.getPrompts().showMessage ("File not found", "The file for the URL " + plainLink + " + wasn't found.",
                                                           Prompts::Severity::Info);
        });
}

void VexaMarkdownPreview::enableEditing (bool shouldEdit)
{
    if (shouldEdit == editingEnabled)
        return;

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
                safe->setEditButton (false);
                return;
            }

            Prompts::FileRequest request;
            request.kind = Prompts::FileRequest::Kind::Folder;
            request.title = "Select vexa_documentation repository folder";
            request.wildcard = "*";

            safe->controller.getPrompts().chooseFile (request, [safe] (std::optional<juce::File> chosen)
            {
                if (safe == nullptr)
                    return;

                auto& asker = safe->controller.getPrompts();

                if (chosen.has_value())
                {
                    if (! isRepositoryFolder (*chosen))
                    {
                        asker.showMessage ("Invalid folder",
                                           "The directory you specified isn't the repository root folder.\nPlease pull the latest "
                                           "state and select the root folder",
                                           Prompts::Severity::Error);
                        safe->setEditButton (false);
                        return;
                    }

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
    editingEnabled = shouldEdit;
    setEditButton (shouldEdit);

    juce::WeakReference<VexaMarkdownPreview> safe (this);
    const auto openUpdater = [safe] (bool /*fromEdits*/)
    {
        if (safe == nullptr)
            return;

        if (auto* old = safe->updater.getComponent())
            delete old;

        auto* dialog = new DocUpdater (safe->docHolder, false, safe->editingEnabled, &safe->controller.getPrompts());
        safe->updater = dialog;

        // Outside a window that shows such dialogs, it is shown over the preview.
        if (! dialog->setModalBaseWindowComponent (safe.get()))
        {
            safe->addAndMakeVisible (dialog);
            dialog->setCentrePosition (safe->getLocalBounds().getCentre());
        }
    };

    if (shouldEdit)
        openUpdater (false);
    else
        controller.getPrompts().askQuestion ("Update local cached documentation",
                                             "Do you want to update the local cached documentation from your edited files",
                                             Prompts::Severity::Question, openUpdater);
}

MarkdownPreviewPanel::MarkdownPreviewPanel (FloatingTile* parent) : FloatingTileContent (parent)
{
    registerProperty ("ShowToc", true);
    registerProperty ("ShowSearch", true);
    registerProperty ("ShowBack", true);
    registerProperty ("BoldFontName", "");
    registerProperty ("FixTocWidth", -1);
    registerProperty ("StartURL", "/");
    registerProperty ("ServerUpdateURL", "");
    registerProperty ("CustomContent", "");

    preview = std::make_unique<VexaMarkdownPreview> (*getMainController(), getMainController()->getService<ProjectDocDatabaseHolder>());
    addAndMakeVisible (*preview);
}

MarkdownPreviewPanel::~MarkdownPreviewPanel() { preview.reset(); }

void MarkdownPreviewPanel::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);
    PanelProperties::read (*this, object);

    auto parts = (int) MarkdownPreview::Toolbar;
    parts |= (bool) getPropertyWithDefault (object, ShowToc) ? (int) MarkdownPreview::Toc : 0;
    parts |= (bool) getPropertyWithDefault (object, ShowSearch) ? (int) MarkdownPreview::Search : 0;
    parts |= (bool) getPropertyWithDefault (object, ShowBack) ? (int) MarkdownPreview::BackButtons : 0;
    preview->setVisibleParts (parts);

    if (const auto address = getPropertyWithDefault (object, ServerUpdateURL).toString(); juce::URL::isProbablyAWebsiteURL (address))
        getMainController()->getService<ProjectDocDatabaseHolder>().setProjectURL (juce::URL (address));

    auto style = preview->getRenderer().getStyleData();
    style.font = getFont();
    style.fontSize = style.font.getHeight();
    style.useSpecialBoldFont = false;

    if (const auto boldName = getPropertyWithDefault (object, BoldFontName).toString(); boldName.isNotEmpty())
    {
        style.useSpecialBoldFont = true;
        style.boldFont = getMainController()->getFonts().getFontFromString (boldName, style.fontSize);
    }

    style.bgColour = findPanelColour (PanelColour::bgColour);
    style.textColour = findPanelColour (PanelColour::textColour);
    style.headlineColour = findPanelColour (PanelColour::itemColour1);
    style.linkColour = findPanelColour (PanelColour::itemColour2);
    preview->getRenderer().setStyleData (style);

    preview->setFixedTocWidth ((int) getPropertyWithDefault (object, FixTocWidth));

    if (const auto content = getPropertyWithDefault (object, CustomContent).toString(); content.isNotEmpty())
    {
        preview->setText (content, true);
    }
    else
    {
        auto& holder = preview->getDatabaseHolder();
        holder.rebuildDatabase();
        preview->getRenderer().gotoLink (DocLink (holder.getPagesRootFolder(), getPropertyWithDefault (object, StartURL).toString()));
    }

    resized();
}

juce::var MarkdownPreviewPanel::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();
    PanelProperties::write (*this, object);
    return object;
}

void MarkdownPreviewPanel::resized() { preview->setBounds (getLocalBounds()); }
} // namespace vexa
