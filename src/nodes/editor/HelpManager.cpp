/*
 * Turns two properties of a node's tree into a laid-out comment box and keeps its listeners
 * informed. A changed comment measures the text, makes a new renderer and reports the new size; a
 * changed colour restyles the existing renderer and asks for a repaint. Width, height and colour
 * are kept between calls, so getHelpSize() and render() work from the last layout.
 */
#include "nodes/editor/HelpManager.h"

#include "nodes/graph/node/NodeBase.h"
#include "ui/markdown/MarkdownRenderer.h"

namespace nodalis
{
HelpManager::HelpManager (const juce::ValueTree& nodeTree, vexa::MarkdownDatabaseSource* source) : database (source)
{
    // Just these two ids are subscribed, so propertyChanged() can treat anything that is not
    // "NodeColour" as the comment.
    propertyListener.setCallback (nodeTree, { "Comment", "NodeColour" }, vexa::valuetree::AsyncMode::Asynchronous,
                                  [this] (const juce::Identifier& id, const juce::var& value) { propertyChanged (id, value); });
}

HelpManager::~HelpManager() = default;

void HelpManager::propertyChanged (const juce::Identifier& id, const juce::var& value)
{
    if (id == juce::Identifier ("NodeColour"))
    {
        // A colour stored as text holds the ARGB value in decimal, or in hexadecimal after "0x": above the range of an int.
        const auto text = value.toString();
        // The text "0xff90ffb1" loses its prefix and gives 4287692721, which needs the 64-bit
        // parse before the cast to 32 bits. A number stored as a negative int also works: -1
        // becomes 0xffffffff.
        const auto c = (juce::uint32) (! value.isString()     ? (juce::int64) value
                                       : text.startsWith ("0x") ? text.substring (2).getHexValue64()
                                                                : text.getLargeIntValue());
        // Below 0x1000000 the alpha byte is zero, so the colour would be invisible. This also
        // catches a missing property, which reads as 0.
        colour = c < 0x1000000u ? defaultColour : c;

        // Without a comment the colour is merely stored; rebuild() applies it once there is text.
        if (renderer != nullptr)
        {
            auto style = renderer->getStyleData();
            style.headlineColour = juce::Colour (colour);
            renderer->setStyleData (style);
            height = renderer->getHeightForWidth (width, true);

            for (auto& listener : listeners)
                if (listener != nullptr)
                    listener->repaintHelp();
        }

        return;
    }

    helpText = value.toString();
    // The widest line plus 10 sets the width, up to 300: a widest line of 120 gives 130, one of
    // 410 gives 300 and is left to wrap.
    width = 0.0f;

    for (const auto& line : juce::StringArray::fromLines (helpText))
        width = std::max (width, juce::Font (14.0f).getStringWidthFloat (line) + 10.0f);

    width = helpText.isEmpty() ? 0.0f : std::min (width, 300.0f);
    rebuild();
}

// Keeps the rule that a renderer exists exactly while there is text; render() and hasRenderer()
// depend on it. The style goes in before the height is measured, as the font size changes the
// layout.
void HelpManager::rebuild()
{
    if (helpText.isNotEmpty())
    {
        renderer = std::make_unique<vexa::MarkdownRenderer> (helpText);
        renderer->setDatabaseHolder (database);

        auto style = renderer->getStyleData();
        style.headlineColour = juce::Colour (colour);
        style.fontSize = 15.0f;
        renderer->setStyleData (style);
        height = renderer->getHeightForWidth (width, true);
    }
    else
    {
        renderer.reset();
        height = 0.0f;
    }

    for (auto& listener : listeners)
        if (listener != nullptr)
            listener->helpChanged (width + 30.0f, height);
}

void HelpManager::addHelpListener (Listener* listener)
{
    // Held weakly, so the loops over the listeners test each entry for null. The listener passed
    // in must not be null, because it is called right away.
    listeners.addIfNotAlreadyThere (listener);
    listener->helpChanged (width + 30.0f, height + 20.0f);
}

void HelpManager::removeHelpListener (Listener* listener) { listeners.removeAllInstancesOf (listener); }

// The margins match those in render(). A text laid out at 130 by 50 gives a box of 160 by 70;
// without text the width is 0 but the height is still 20.
juce::Rectangle<float> HelpManager::getHelpSize() const { return { 0.0f, 0.0f, height > 0.0f ? width + 30.0f : 0.0f, height + 20.0f }; }

void HelpManager::render (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (renderer == nullptr || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    // For an area of 160 by 70 the stripe takes 10, leaving a box 150 wide. The inset of 10 on
    // each side then leaves 130 by 50 for the text, the very size it was laid out for.
    const auto stripe = std::min (area.getWidth(), 10.0f);
    const auto box = area.withTrimmedLeft (stripe);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x1a));
    g.fillRoundedRectangle (box, 2.0f);

    renderer->draw (
        g, { box.getX() + 10.0f, box.getY() + 10.0f, std::max (0.0f, box.getWidth() - 20.0f), std::max (0.0f, box.getHeight() - 20.0f) });
}
} // namespace nodalis
