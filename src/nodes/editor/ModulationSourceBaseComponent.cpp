/*
 * Draws the strip that modulation cables are dragged from and runs the gesture from press to
 * release. A right press opens an editor of the node's modulation targets; a drag starts a JUCE
 * drag and drop that carries the node's ID and turns on the canvas's overlay, which the release
 * turns off again. The press and the drag find their node through getSourceNode(), which climbs
 * the component tree, so they do nothing until the strip sits inside the component of a modulation
 * source.
 */
#include "nodes/editor/ModulationSourceBaseComponent.h"

#include "nodes/editor/DspNetworkGraph.h"
#include "nodes/editor/NodeComponent.h"
#include "nodes/editor/NodeComponentFactory.h"
#include "nodes/editor/PropertyEditor.h"
#include "nodes/editor/connections/MacroPropertyEditor.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "ui/widgets/ComponentTree.h"

namespace nodalis
{
ModulationSourceBaseComponent::ModulationSourceBaseComponent (vexa::PooledUIUpdater* updater) : SimpleTimer (updater)
{
    const DspNetworkPathFactory icons;
    dragPath = icons.createPath ("drag");
    unnormalisedPath = icons.createPath ("unnormalised");

    setRepaintsOnMouseActivity (true);
    setMouseCursor (createMouseCursor());
    setSize (256, 28);
}

ModulationSourceBaseComponent::~ModulationSourceBaseComponent() = default;

ModulationSourceNode* ModulationSourceBaseComponent::getSourceNode() const
{
    // Looked up on first use, because the strip has no parent while it is being constructed. A
    // weak reference that has gone null starts the search again.
    if (sourceNode.get() == nullptr)
        if (auto* nc = vexa::findEnclosing<NodeComponent> (const_cast<ModulationSourceBaseComponent*> (this)))
            if (auto* source = dynamic_cast<ModulationSourceNode*> (nc->getNode()))
                sourceNode = source;

    return dynamic_cast<ModulationSourceNode*> (sourceNode.get());
}

juce::Image ModulationSourceBaseComponent::createDragImage (bool withIcon)
{
    // The main display's scale, else the first one's.
    auto scale = 1.0;
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    if (auto* display = displays.getPrimaryDisplay())
        scale = display->scale;
    else if (! displays.displays.isEmpty())
        scale = displays.displays.getReference (0).scale;

    const auto side = juce::roundToInt (28.0 * scale);
    // The image starts fully transparent, so without the icon the caller gets a blank one.
    juce::Image image (juce::Image::ARGB, side, side, true);

    if (withIcon)
    {
        juce::Graphics g (image);
        auto p = DspNetworkPathFactory().createPath ("drag");
        vexa::PathFactory::scalePath (p, image.getBounds().toFloat());
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 230));
        g.fillPath (p);
    }

    return image;
}

juce::MouseCursor ModulationSourceBaseComponent::createMouseCursor()
{
    return juce::MouseCursor (juce::ScaledImage (createDragImage (true), 1.0), { 14, 14 });
}

void ModulationSourceBaseComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto s = std::min (w, h);

    // The path is scaled in place, so an empty area is skipped: a path squashed to nothing could
    // not grow back at the next resize. At 256 by 28 the drag icon gets (4, 4, 20, 20) and the
    // other icon (232, 4, 20, 20).
    if (const juce::Rectangle<int> a (4, 4, std::max (s - 8, 0), std::max (h - 8, 0)); ! a.isEmpty())
        vexa::PathFactory::scalePath (dragPath, a.toFloat());

    const auto s2 = std::min (w - s, h);

    if (const juce::Rectangle<int> b (w - s2 + 4, 4, std::max (s2 - 8, 0), std::max (h - 8, 0)); ! b.isEmpty())
        vexa::PathFactory::scalePath (unnormalisedPath, b.toFloat());

    // The horizontal distance from the middle of the strip to the middle of the drag icon: at 256
    // by 28 it is 20 * 0.5 + 4 - 128 = -114.
    getProperties().set ("circleOffsetX", (double) std::max (s - 8, 0) * 0.5 + 4.0 - (double) (w / 2));
    getProperties().set ("circleOffsetY", (double) h * -0.5 - 3.0);
}

void ModulationSourceBaseComponent::drawDragArea (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, juce::String text)
{
    const auto reduced = juce::Rectangle<float> (area.getX() + 1.0f, area.getY() + 1.0f, std::max (0.0f, area.getWidth() - 2.0f),
                                                 std::max (0.0f, area.getHeight() - 2.0f));
    g.setColour (colour);
    g.drawRoundedRectangle (reduced, reduced.getHeight() / 2.0f, 1.0f);

    const juce::Font font (14.0f);
    g.setFont (font);
    g.fillPath (dragPath);

    // The second icon appears only for a source that does not use the normalised range.
    if (auto* source = getSourceNode(); source != nullptr && ! source->isUsingNormalisedRange())
        g.fillPath (unnormalisedPath);

    if (text.isEmpty())
        text = "Drag to modulation target";

    // Text wider than 80 % of the area is left out altogether, which keeps it off the icons at the
    // ends. A strip 256 wide has room for just under 204.8 pixels.
    if (0.8f * area.getWidth() > std::ceil (font.getStringWidthFloat (text)))
        g.drawText (text, reduced, juce::Justification::centred, true);
}

void ModulationSourceBaseComponent::paint (juce::Graphics& g)
{
    auto colour = juce::Colour (0xff717171);

    // Hovering and pressing add up: the grey's brightness of about 0.44 goes to 0.62 under the
    // mouse and to 0.87 while a button is held, with 1 as the ceiling.
    if (isMouseOver (true))
        colour = colour.withBrightness (std::min (1.0f, colour.getBrightness() * 1.4f));

    if (isMouseButtonDown (true))
        colour = colour.withBrightness (std::min (1.0f, colour.getBrightness() * 1.4f));

    drawDragArea (g, getLocalBounds().toFloat(), colour);
}

juce::var ModulationSourceBaseComponent::createDragDescription() const
{
    // The returned var takes a counted reference to the object, which keeps it alive, so nothing
    // here deletes it.
    auto* description = new juce::DynamicObject();

    if (auto* node = getSourceNode())
        description->setProperty ("ID", node->getId());

    description->setProperty ("Automated", true);
    return juce::var (description);
}

void ModulationSourceBaseComponent::mouseDown (const juce::MouseEvent& e)
{
    auto* source = getSourceNode();

    if (source == nullptr || ! e.mods.isRightButtonDown())
        return;

    auto editor = std::make_unique<MacroPropertyEditor> (source, source->getValueTree(), "ModulationTargets");
    editor->setName ("Edit Modulation Targets");
    showInZoomableViewport (this, std::move (editor));
}

void ModulationSourceBaseComponent::mouseDrag (const juce::MouseEvent&)
{
    auto* graph = vexa::findEnclosing<DspNetworkGraph> (this);
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

    // JUCE calls this for each move of the mouse; the test for a running drag lets just the first
    // one start it.
    if (getSourceNode() == nullptr || graph == nullptr || container == nullptr || container->isDragAndDropActive())
        return;

    container->startDragging (createDragDescription(), this, juce::ScaledImage (createDragImage (false), 1.0), false);
    graph->dragOverlay.setEnabled (true);
}

// JUCE sends the release to the component that was pressed, wherever the mouse is by then, so the
// overlay goes off after a drop elsewhere too. A plain click also comes through here.
void ModulationSourceBaseComponent::mouseUp (const juce::MouseEvent&)
{
    if (auto* graph = vexa::findEnclosing<DspNetworkGraph> (this))
    {
        graph->dragOverlay.setEnabled (false);
        graph->repaint();
    }
}
} // namespace nodalis
