#include "ui/panels/docs/MarkdownPreviewPanel.h"

#include "core/controller/MainController.h"
#include "ui/markdown/docs/MarkdownPreview.h"
#include "ui/panels/PanelProperties.h"
#include "ui/tiles/ProjectDocDatabaseHolder.h"
#include "core/controller/FontRegistry.h"

namespace vexa
{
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

    preview = std::make_unique<MarkdownPreview> (getMainController()->getService<ProjectDocDatabaseHolder>());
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
