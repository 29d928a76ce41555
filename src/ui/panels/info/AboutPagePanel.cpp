/*
 * Composes a block of product and build information and paints it, if wanted over an image. The
 * settings arrive through fromDynamicObject(), which copies them into members and has
 * rebuildText() turn them into one attributed string. Painting only draws that string, so a
 * changed setting shows up after the text has been rebuilt. toDynamicObject() writes the same
 * settings back.
 */
#include "ui/panels/info/AboutPagePanel.h"

#include "core/controller/MainController.h"
#include "core/controller/ProjectInfo.h"
#include "pools/expansions/ExpansionHandler.h"

namespace vexa
{
AboutPagePanel::AboutPagePanel (FloatingTile* parent) : FloatingTileContent (parent)
{
    // Registered in the order of the SpecialPanelIds enumerators. No index is passed here, so the
    // two lists have to be kept in step.
    registerProperty ("ShowProductName", true);
    registerProperty ("UseCustomImage", false);
    registerProperty ("CopyrightNotice", "");
    registerProperty ("ShowVersion", true);
    registerProperty ("BuildDate", true);
    registerProperty ("WebsiteURL", "");

    setDefaultPanelColour (PanelColour::bgColour, juce::Colours::black);
    setDefaultPanelColour (PanelColour::textColour, juce::Colours::white);
    setDefaultPanelColour (PanelColour::itemColour1, juce::Colours::white);

    // Set once: clearing an AttributedString in rebuildText() removes its text and attributes but
    // keeps justification and wrapping.
    text.setJustification (juce::Justification::topLeft);
    text.setWordWrap (juce::AttributedString::byWord);
}

void AboutPagePanel::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);
    showProductName = getPropertyWithDefault (object, ShowProductName);
    useCustomImage = getPropertyWithDefault (object, UseCustomImage);
    copyrightNotice = getPropertyWithDefault (object, CopyrightNotice).toString();
    showVersion = getPropertyWithDefault (object, ShowVersion);
    showBuildDate = getPropertyWithDefault (object, BuildDate);
    websiteUrl = getPropertyWithDefault (object, WebsiteURL).toString();
    // Has to follow the base class call and the assignments above, because the text stores the
    // fonts, colours and settings in force when it is built.
    rebuildText();
    repaint();
}

juce::var AboutPagePanel::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();
    storePropertyInObject (object, CopyrightNotice, copyrightNotice);
    storePropertyInObject (object, ShowVersion, showVersion);
    storePropertyInObject (object, BuildDate, showBuildDate);
    storePropertyInObject (object, WebsiteURL, websiteUrl);
    storePropertyInObject (object, ShowProductName, showProductName);
    storePropertyInObject (object, UseCustomImage, useCustomImage);
    return object;
}

// Starts from an empty string, so repeated calls do not pile up text. Without a controller the
// text stays empty.
void AboutPagePanel::rebuildText()
{
    text.clear();
    auto* controller = getMainController();

    if (controller == nullptr)
        return;

    // An image loaded earlier stays in the member when the option is off; paint() and
    // getTextArea() go by the flag.
    if (useCustomImage)
        image = controller->getExpansionHandler().loadImageReference (
            { controller, juce::String (PoolHelpers::Reference::projectWildcard) + "about.png", FileHandlerBase::Images });

    const auto font = getFont();
    const auto heading = font.withHeight (18.0f);
    const auto textColour = findPanelColour (PanelColour::textColour);
    const auto& project = controller->getProjectInfo();

    if (showProductName)
        text.append (project.productName + "\n", heading, findPanelColour (PanelColour::itemColour1));

    if (showVersion)
    {
        text.append ("Version: ", font, textColour);
        text.append (project.version + "\n\n", font, textColour);
    }

    // The leading line break sets this block apart: two blank lines follow a version line, one
    // follows a product name alone.
    text.append ("\nBuilt with Vexa Version ", font, textColour);
    text.append (getFrameworkVersion() + "\n", font, textColour);

    if (showBuildDate)
    {
        text.append ("Build Time: ", font, textColour);
        // __DATE__ is the day on which this source file was compiled, so it does not move when
        // other files are rebuilt.
        text.append (formatBuildDate (__DATE__) + "\n\n", font, textColour);
    }

    if (copyrightNotice.isNotEmpty())
        text.append (copyrightNotice + "\n", font, textColour);

    if (websiteUrl.isNotEmpty())
        text.append (websiteUrl + "\n", font, textColour);
}

// With an image the text keeps to a strip of at most 150 pixels at the bottom, inset by 10. A
// panel of 600 by 400 gives x 10, y 260, width 580, height 130. A panel only 15 high gives height
// 0 instead of a negative one.
juce::Rectangle<int> AboutPagePanel::getTextArea() const
{
    if (! useCustomImage)
        return getLocalBounds();

    const auto strip = getLocalBounds().removeFromBottom (std::min (getHeight(), 150));
    return { strip.getX() + 10, strip.getY() + 10, std::max (0, strip.getWidth() - 20), std::max (0, strip.getHeight() - 20) };
}

void AboutPagePanel::paint (juce::Graphics& g)
{
    g.fillAll (findPanelColour (PanelColour::bgColour));

    // The image keeps its proportions, so the background filled above remains visible beside it.
    // One that could not be loaded is skipped.
    if (useCustomImage && image)
        g.drawImage (*image.getData(), getLocalBounds().toFloat(), juce::RectanglePlacement::centred);

    text.draw (g, getTextArea().toFloat());
}
} // namespace vexa
