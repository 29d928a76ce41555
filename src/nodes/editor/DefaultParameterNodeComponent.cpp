/*
 * Lays out a node as a grid of knobs with an optional extra editor, and gives small displays a
 * common way to scale and draw their curves. A change in the node's parameter list rebuilds the
 * knobs, and both that and a new extra editor end in resized(), which gives the editor its strip
 * first and the knobs what remains. The displays work on a timer: each tick has the subclass fill
 * the paths, fits them to the component and asks for a repaint. The colour and node lookups search
 * the enclosing components.
 */
#include "nodes/editor/DefaultParameterNodeComponent.h"

#include "nodes/editor/EditorServices.h"
#include "nodes/editor/ModulationSourceBaseComponent.h"
#include "nodes/editor/MultiOutputDragSource.h"
#include "nodes/editor/ParameterSlider.h"
#include "ui/widgets/ComponentTree.h"

namespace nodalis
{
DefaultParameterNodeComponent::DefaultParameterNodeComponent (DspNetworkGraph& g, NodeBase* n) : NodeComponent (g, n)
{
    // The listener runs later, after the tree has changed, so the first set of knobs is built by
    // the direct call below.
    parameterListener.setCallback (n->getParameterTree(), vexa::valuetree::AsyncMode::Asynchronous,
                                   [this] (const juce::ValueTree&, bool) { rebuildKnobs(); });
    rebuildKnobs();
}

DefaultParameterNodeComponent::~DefaultParameterNodeComponent() = default;

void DefaultParameterNodeComponent::setExtraComponent (std::unique_ptr<juce::Component> component)
{
    extraComponent = std::move (component);
    // The height is kept because resized() may squeeze the component; read back from there, it
    // could not grow again.
    extraHeight = extraComponent != nullptr ? extraComponent->getHeight() : 0;
    extraBelowKnobs = dynamic_cast<ModulationSourceBaseComponent*> (extraComponent.get()) != nullptr;

    if (extraComponent != nullptr)
        addAndMakeVisible (*extraComponent);

    resized();
}

void DefaultParameterNodeComponent::rebuildKnobs()
{
    // The old knobs are deleted here, so no pointer to one may be kept across a rebuild.
    knobs.clear();

    if (auto* n = getNode())
        for (int i = 0; i < n->getNumParameters(); ++i)
            addAndMakeVisible (knobs.add (new ParameterSlider (n, i)));

    resized();
}

void DefaultParameterNodeComponent::resized()
{
    NodeComponent::resized();

    auto area = getLocalBounds().reduced (10);
    area.removeFromTop (std::min (area.getHeight(), headerHeight + (embeddedNetworkBar != nullptr ? 24 : 0)));

    if (extraComponent != nullptr)
    {
        const auto height = std::min (extraHeight, area.getHeight());
        const auto gap = std::min (10, area.getHeight() - height);

        // A modulation output goes below the knobs, so that its cables leave the node downwards instead of running
        // across its own knobs and their names.
        if (extraBelowKnobs)
        {
            extraComponent->setBounds (area.removeFromBottom (height));
            area.removeFromBottom (gap);
        }
        else
        {
            extraComponent->setBounds (area.removeFromTop (height));
            area.removeFromTop (gap);
        }
    }

    const auto n = std::max (1, knobs.size());
    const auto width = area.getWidth();
    int perRow = 1;

    // A height of 100 to 149 splits the knobs over two rows: five give three per row. Otherwise
    // the width decides: 350 pixels hold three, but no more than there are knobs.
    if (area.getHeight() / 50 == 2)
        perRow = (n + 1) / 2;
    else if (width >= 100)
        perRow = juce::jlimit (1, std::max (1, width / 100), n);

    const auto margin = (width - perRow * 100) / 2;
    const auto rowEnd = 10 + width - std::max (0, margin);
    auto x = 10 + std::min (width, margin);
    auto y = area.getY();
    auto extraRows = 0;

    for (auto* knob : knobs)
    {
        // Starts a new row when the knob would pass the right end, except at the start of the
        // first row, so a narrow node still shows one. With a width of 320 and three per row,
        // knobs stand at 20, 120 and 220, and the fourth would end at 420, beyond 320.
        if (x != 10 + std::min (width, margin) && x + 100 > rowEnd)
        {
            // Every other row of an uneven count stands half a knob further in.
            const auto staggered = n % perRow != 0 && extraRows % 2 == 0;
            // Counted after the test above, so the second row may be staggered and the third is
            // not.
            ++extraRows;
            y += 66;
            x = 10 + margin + (staggered ? 50 : 0);
        }

        knob->setBounds (x, y, 100, std::min (66, std::max (0, area.getBottom() - y)));
        x += 100;
    }
}

//==============================================================================
juce::Colour findNodeColourOf (const juce::Component& c, juce::Colour fallback)
{
    // The cast is for the search's parameter type; the component itself is not changed.
    if (auto* nc = vexa::findEnclosing<NodeComponent> (const_cast<juce::Component*> (&c)))
        if (const auto colour = nc->getHeader().getColour(); colour.getARGB() != 0)
            return colour;

    return fallback;
}

juce::Colour findVisibleNodeColourOf (const juce::Component& c, juce::Colour fallback)
{
    const auto colour = findNodeColourOf (c, fallback);
    // Also turns down a colour that has red, green or blue but no alpha, which the plain lookup
    // lets through.
    return colour.getAlpha() != 0 ? colour : fallback;
}

NodeBase* findEnclosingNodeOf (const juce::Component& c)
{
    auto* nc = vexa::findEnclosing<NodeComponent> (const_cast<juce::Component*> (&c));
    return nc != nullptr ? nc->getNode() : nullptr;
}

juce::Colour MultiOutputDragSource::getFadeColour (int index, int numOutputs)
{
    if (numOutputs == 0)
        return juce::Colours::black;

    // Hues start at 0.2 and stay below 0.8: three outputs get 0.2, 0.4 and 0.6.
    return juce::Colour::fromHSV ((float) index / (float) numOutputs * 0.6f + 0.2f, 0.3f, 1.0f, 1.0f);
}

//==============================================================================
simple_visualiser::simple_visualiser (NodeBase* n, vexa::PooledUIUpdater* updater) : NodalisExtraComponent<NodeBase> (n, updater)
{
    setSize (100, 60);
}

// Looked up on each call through the parents, so it is null until the display sits inside a node's
// component.
NodeBase* simple_visualiser::findNode() const { return findEnclosingNodeOf (*this); }

vexa::ParameterRange simple_visualiser::readParameterRange (int index) const
{
    if (auto* n = findNode(); n != nullptr && n->getParameterAt (index) != nullptr)
        return vexa::ParameterRange::fromValueTree (n->getParameterAt (index)->getTreeWithValue());

    return {};
}

double simple_visualiser::readParameterValue (int index) const
{
    if (auto* n = findNode(); n != nullptr && n->getParameterAt (index) != nullptr)
        return n->getParameterAt (index)->getValue();

    return 0.0;
}

void simple_visualiser::timerCallback()
{
    NodalisExtraComponent::timerCallback();
    dashPath.clear();
    guidePath.clear();
    curvePath.clear();
    rebuildPath (curvePath);

    const auto target = getLocalBounds().toFloat().reduced (4.0f);

    for (auto* p : { &dashPath, &guidePath, &curvePath })
    {
        const auto b = p->getBounds();

        // Each path is stretched by its own bounds to fill the area, so the three do not share a
        // scale. A flat or empty path is left alone, since it cannot be stretched from a size of
        // zero.
        if (b.getWidth() > 0.0f && b.getHeight() > 0.0f && ! target.isEmpty())
            p->applyTransform (juce::AffineTransform::fromTargetPoints (b.getTopLeft(), target.getTopLeft(), b.getTopRight(),
                                                                        target.getTopRight(), b.getBottomLeft(), target.getBottomLeft()));
    }

    juce::Path dashed;
    const float dashes[] = { 2.0f, 2.0f };
    // Dashed after the scaling, so the dashes keep their 2 pixels. The result is an outline, which
    // is why paint() fills it rather than stroking it.
    juce::PathStrokeType (1.5f).createDashedStroke (dashed, dashPath, dashes, 2);
    dashPath = dashed;

    repaint();
}

void simple_visualiser::paint (juce::Graphics& g)
{
    if (paintBackground)
    {
        g.fillAll (juce::Colour (0xff262626));
        g.setColour (juce::Colour (0xff060609));
        g.drawRect (getLocalBounds(), 1);
    }

    if (! guidePath.isEmpty())
    {
        const auto s = g.getInternalContext().getPhysicalPixelScaleFactor();
        // Makes the line a whole number of device pixels: a scale of 1.5 gives 1 / 1.5, a scale of
        // 2 gives 1. Below a scale of 1 the result is 0, which is replaced by 1.
        auto thickness = std::floor (s) / s;

        if (thickness == 0.0f)
            thickness = 1.0f;

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
        g.strokePath (guidePath, juce::PathStrokeType (thickness));
    }

    g.setColour (findNodeColour());

    if (! dashPath.isEmpty())
        g.fillPath (dashPath);

    g.strokePath (curvePath, juce::PathStrokeType (lineWidth));
}
} // namespace nodalis
