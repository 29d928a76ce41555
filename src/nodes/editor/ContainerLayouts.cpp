/*
 * Arranges the children of a container node and draws the cables between them, in one of two
 * directions. In both classes resized() places the children, and the other methods read those
 * bounds: paint() for the cable ends, getDropIndex() to turn a mouse position into a child index,
 * getInsertMarker() to turn an index back into a strip. The two paint methods share the helpers
 * for pins, colours, channel offsets and arrows. Each sets paintTime before it draws a cable, as
 * the arrows take their place from it, and getCableLevel() supplies their size.
 */
#include "nodes/editor/ContainerComponent.h"
#include "nodes/editor/DspNetworkGraph.h"
#include "nodes/editor/NodeComponentFactory.h"
#include "nodes/editor/NodeLayout.h"
#include "nodes/graph/containers/CloneNode.h"
#include "ui/widgets/ComponentTree.h"

// The two layouts of a container: its children in a column, or side by side, with the cables of each channel.
namespace nodalis
{
namespace
{
// The y at which the first child starts, with and without the row of parameters; firstChildTop()
// picks one by the tree's "ShowParameters".
constexpr int bodyTopWithRow = 144, bodyTopWithoutRow = 58;

juce::Colour darkenedCableColour (juce::Colour c)
{
    // withBrightness() keeps the alpha, so an all-zero colour would leave the cable invisible; it
    // becomes light grey instead.
    if (c.getARGB() == 0)
        return juce::Colour (0xffaaaaaa);

    return c.withBrightness (std::min (1.0f, c.getBrightness() * 0.7f));
}

void drawPin (juce::Graphics& g, juce::Point<float> centre)
{
    g.setColour (juce::Colour (0xff888888));
    vexa::fillPathWithin (g, DspNetworkPathFactory().createPath ("pin"), juce::Rectangle<float> (10.0f, 10.0f).withCentre (centre));
}

juce::Colour headerColourOf (NodeContainer* container, juce::Colour fallback)
{
    // A container colour counts as set once its alpha is above zero. A null container or a
    // transparent colour gives the fallback, which both callers take from NodeComponent.
    if (container != nullptr)
        if (const auto own = juce::Colour (container->getContainerColour()); own.getAlpha() != 0)
            return own;

    return fallback;
}

float firstChildTop (const juce::ValueTree& tree) { return (float) ((bool) tree["ShowParameters"] ? bodyTopWithRow : bodyTopWithoutRow); }
} // namespace

// Returns the size of the arrows on a cable, not the raw level. A childIndex of -1 reads the
// container itself, any other value the child at that place, and every case without a usable
// signal gives 0, on which addCableArrows() draws nothing.
float ContainerComponent::getCableLevel (int childIndex, int channel, bool input) const
{
    auto* network = getNode() != nullptr ? getNode()->getRootNetwork() : nullptr;

    if (network == nullptr || ! network->isSignalDisplayEnabled())
        return 0.0f;

    auto* node = getNode();

    if (childIndex != -1)
    {
        // The index counts the shown children, which skip the hidden clones.
        const auto& children = getChildComponents();

        if (! juce::isPositiveAndBelow (childIndex, children.size()))
            return 0.0f;

        node = children[childIndex]->getNode();
    }

    if (node == nullptr)
        return 0.0f;

    const auto level = node->getSignalLevel (channel, input ? NodeBase::inputRow : NodeBase::outputRow);

    if (level < 0.0f)
        return 0.0f;

    auto v = std::min (level, 1.0f);

    // Lifts quiet signals to at least a quarter of the full size so that they can be seen: a level
    // of 0.5 becomes 0.25 + 0.375 = 0.625 of the dot size. Levels below 0.001 skip the lift and
    // stay close to nothing.
    if (v >= 0.001f)
        v = 0.25f + 0.75f * v;

    return v * getSignalDotSize();
}

// Spreads the channels 24 pixels apart around the centre: one channel gives 0, two give -12 and
// 12, three give -24, 0 and 24.
int getChannelOffset (int channel, int numChannels) noexcept { return channel * 24 - (numChannels - 1) * 12; }

// Adds arrow heads about 12 pixels apart which travel along the line at 20 pixels per second. On a
// line of 60 pixels there are five, at 0, 12, 24, 36 and 48; a second later they stand at 20, 32,
// 44, 56 and 8, the last having wrapped round.
void addCableArrows (juce::Path& path, juce::Line<float> line, float time, float size)
{
    if (size == 0.0f)
        return;

    const auto length = line.getLength();
    // At least one arrow, which also keeps the division by n below valid on very short lines.
    const auto n = std::max (1, juce::roundToInt (length / 12.0f));
    const auto b = 0.75f * size;

    for (int k = 0; k < n; ++k)
    {
        // The remainder by a length of zero is not a number and would spoil the path, so such a
        // line puts its arrow at 0.
        const auto d = length > 0.0f ? std::fmod ((float) k * length / (float) n + 20.0f * time, length) : 0.0f;

        const auto base = line.getPointAlongLine (d - b);
        const auto left = line.getPointAlongLine (d - b, b);
        const auto right = line.getPointAlongLine (d - b, -b);
        // The tip stops at the end of the line, so an arrow about to wrap does not stick out past
        // the cable.
        const auto tip = line.getPointAlongLine (std::min (d + b, length));
        juce::ignoreUnused (base);

        path.startNewSubPath (left);
        path.lineTo (tip);
        path.lineTo (right);
        path.closeSubPath();
    }
}

//==============================================================================
juce::Colour SerialNodeComponent::getHeaderColour() const
{
    return headerColourOf (getContainer(), NodeComponent::getHeaderColour());
}

juce::Colour ParallelNodeComponent::getHeaderColour() const
{
    return headerColourOf (getContainer(), NodeComponent::getHeaderColour());
}

// The index is that of the first child whose middle lies below the point, so the upper half of a
// child means "before it" and the lower half "after it". A child from y 58 with height 100 has its
// middle at 108: y 100 gives its own index, y 108 goes on to the next. Past the last middle the
// result is the child count, which means the end.
int SerialNodeComponent::getDropIndex (juce::Point<int> p) const
{
    const auto& children = getChildComponents();

    for (int i = 0; i < children.size(); ++i)
        if (children[i]->getY() + children[i]->getHeight() / 2 > p.y)
            return i;

    return children.size();
}

// The same rule as in the column, with the horizontal middle of each child against the x of the
// point.
int ParallelNodeComponent::getDropIndex (juce::Point<int> p) const
{
    const auto& children = getChildComponents();

    for (int i = 0; i < children.size(); ++i)
        if (children[i]->getX() + children[i]->getWidth() / 2 > p.x)
            return i;

    return children.size();
}

// The strip is 5 pixels high and starts 7 above the child, so it fits in the gap of 10 that
// resized() adds between children. An index outside the children, such as the count from
// getDropIndex(), puts it near the bottom edge.
juce::Rectangle<int> SerialNodeComponent::getInsertMarker (int index) const
{
    const auto& children = getChildComponents();
    const auto y = juce::isPositiveAndBelow (index, children.size()) ? children[index]->getY() : getHeight() - 24;
    return { 10, y - 7, getWidth() - 20, 5 };
}

juce::Rectangle<int> ParallelNodeComponent::getInsertMarker (int index) const
{
    const auto& children = getChildComponents();

    // With no child to stand beside, the marker is a vertical strip in the middle of the
    // container.
    if (children.isEmpty())
        return { getWidth() / 2 - 2, 24, 5, getHeight() - 24 };

    const auto x = juce::isPositiveAndBelow (index, children.size()) ? children[index]->getX() : getWidth();
    return { x - 7, 24, 5, getHeight() - 24 };
}

//==============================================================================
void SerialNodeComponent::resized()
{
    ContainerComponent::resized();

    auto& layout = graph.getLayout();
    // Only y matters in the end: the x of 10 is replaced below when the child is centred.
    juce::Point<int> position (10, (int) firstChildTop (dataReference));

    for (auto* child : getChildComponents())
    {
        auto* childNode = child->getNode();

        // A child whose node is gone keeps its old bounds and takes up no room in the column.
        if (childNode == nullptr)
            continue;

        auto b = layout.getBoundsAt (*childNode, position);
        const auto helpWidth = getHelpPanelWidth (*childNode);
        // The width from the layout has the help panel's width taken off, which leaves room for
        // the panel beside the child.
        b.setWidth (std::max (0, b.getWidth() - helpWidth));

        if ((bool) childNode->getValueTree()["Folded"])
            b.setHeight (24);

        // Child and help panel are centred as one block: in a container 400 wide, a child of 200
        // with a panel of 100 starts at (400 - 200 - 100) / 2 = 50.
        child->setBounds (b.withX ((getWidth() - b.getWidth() - helpWidth) / 2));

        const auto helpHeight = helpWidth > 0 ? juce::roundToInt (layout.getHelpManager (*childNode).getHelpSize().getHeight()) : 0;
        // The step follows the taller of node and help, so a long help text does not run into the
        // next child: a node of 80 with help of 120 moves on by 130.
        position.y += std::max (b.getHeight(), helpHeight) + 10;
    }

    if (auto* overlay = getCloneOverlay())
    {
        // The overlay covers at most 128 pixels and ends 24 above the bottom edge; in a container
        // 300 high it runs from 148 to 276.
        const auto h = std::min (getHeight() - 24, 128);
        overlay->setBounds (0, getHeight() - 24 - h, getWidth(), h);
    }
}

void ParallelNodeComponent::resized()
{
    ContainerComponent::resized();

    auto& layout = graph.getLayout();
    const auto top = (int) firstChildTop (dataReference);
    auto x = 10;

    for (auto* child : getChildComponents())
    {
        auto* childNode = child->getNode();

        if (childNode == nullptr)
            continue;

        auto b = layout.getBoundsAt (*childNode, { x, top });
        const auto helpWidth = getHelpPanelWidth (*childNode);
        b.setWidth (std::max (0, b.getWidth() - helpWidth));

        if ((bool) childNode->getValueTree()["Folded"])
            b.setHeight (24);

        child->setBounds (b);
        // The help panel's width counts in the step here, since it lies between this child and the
        // next.
        x += b.getWidth() + helpWidth + 10;
    }

    if (auto* overlay = getCloneOverlay())
    {
        const auto w = std::min (getWidth(), 128);
        // The overlay starts 10 pixels above the children and hugs the right edge, at most 128
        // wide.
        const auto y = std::min (getHeight(), top - 10);
        overlay->setBounds (getWidth() - w, y, w, std::max (0, getHeight() - 24 - y));
    }
}

//==============================================================================
void SerialNodeComponent::paint (juce::Graphics& g)
{
    // Read once per paint, so that the arrows of all cables move by the same clock.
    paintTime = (float) juce::Time::getMillisecondCounter() / 1000.0f;

    g.fillAll (juce::Colour (0xff232323));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x22000000), 0.0f, 24.0f, juce::Colours::transparentBlack, 0.0f, 50.0f, false));
    g.fillRect (0, 0, getWidth(), std::min (getHeight(), 50));

    const auto headerColour = getHeaderColour();
    g.setColour (headerColour);
    g.drawRect (getLocalBounds(), 1);

    auto* canvas = vexa::findEnclosing<DspNetworkGraph> (this);
    auto y = canvas != nullptr ? (canvas->getLocalPoint (this, juce::Point<int>()).y + 39) % 10 : 0;

    for (; y < getHeight() + 10; y += 10)
    {
        // The stripes grow stronger downwards, from 4% of the header's alpha at the top to about
        // 12% at the bottom: with an alpha of 255, from 10 to 31. The limits on both sides keep
        // the value within a byte before the cast.
        const auto alpha = std::min (
            255, juce::roundToInt (((float) y / (float) std::max (1, getHeight()) + 0.5f) * 0.08f * (float) headerColour.getAlpha()));
        g.setColour (headerColour.withAlpha ((juce::uint8) std::max (0, alpha)));
        g.fillRect (2, y, getWidth() - 2, 9);
    }

    auto* n = getNode();
    // Before its network is first prepared a container has no channels; one cable still shows where its signal will run,
    // where none would show its nodes as joined to nothing.
    const auto numChannels = n != nullptr ? std::max (1, n->getNumChannelsToProcess()) : 0;
    const auto bodyTop = getBodyTop();
    const auto B = std::max (0, getHeight() - bodyTop);
    // A modulation chain gets no cable to an output and no output pin.
    const auto isModChain = dynamic_cast<ModulationChainNode*> (n) != nullptr;
    const auto& children = getChildComponents();

    for (int c = 0; c < numChannels; ++c)
    {
        const auto o = (float) getChannelOffset (c, numChannels);
        const auto cx = (float) getWidth() / 2.0f + o;
        // The input pin lies in the middle of the first 24 pixels of the body, the output pin 10
        // above its end. With B = 200 they stand at bodyTop + 12 and bodyTop + 190; a shorter body
        // pulls them together without leaving it.
        const juce::Point<float> inPin (cx, (float) bodyTop + (float) std::min (B, 24) / 2.0f);
        const juce::Point<float> outPin (cx, (float) (bodyTop + B - std::min (B - std::min (B, 24), 10)));

        juce::Path p;
        // Adds the channel's offset to the child's middle, so a channel keeps its lane from pin to
        // pin.
        const auto childX = [&] (int i) { return (float) children[i]->getX() + (float) children[i]->getWidth() / 2.0f + o; };

        const auto inEnd =
            children.isEmpty() ? inPin.translated (0.0f, 22.0f) : juce::Point<float> (childX (0), (float) children[0]->getY());
        const auto addSegment = [&] (juce::Point<float> a, juce::Point<float> b, float dotSize)
        {
            p.startNewSubPath (a);
            p.lineTo (b);
            addCableArrows (p, { a, b }, paintTime, dotSize);
        };

        addSegment (inPin, inEnd, getCableLevel (-1, c, true));

        // The cable between two children shows the output level of the upper one.
        for (int i = 0; i + 1 < children.size(); ++i)
            addSegment ({ childX (i), (float) children[i]->getBottom() }, { childX (i + 1), (float) children[i + 1]->getY() },
                        getCableLevel (i, c, false));

        if (! isModChain)
        {
            const auto outStart = children.isEmpty()
                                      ? juce::Point<float> (cx, (float) getHeight() - 34.0f)
                                      : juce::Point<float> (childX (children.size() - 1), (float) children.getLast()->getBottom());
            addSegment (outStart, outPin, children.isEmpty() ? 0.0f : getCableLevel (children.size() - 1, c, false));
        }

        // The path is stroked twice, dark at 4 pixels and then coloured at 2, which leaves a dark
        // rim around each cable.
        g.setColour (juce::Colour (0xff262626));
        g.strokePath (p, juce::PathStrokeType (4.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
        g.setColour (darkenedCableColour (header.getColour()));
        g.strokePath (p, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));

        drawPin (g, inPin);

        if (! isModChain)
            drawPin (g, outPin);
    }

    drawHelpPanels (g);
    drawDropMarkers (g);
}

void ParallelNodeComponent::paint (juce::Graphics& g)
{
    paintTime = (float) juce::Time::getMillisecondCounter() / 1000.0f;

    // The layer opened here is closed at the end on the same test, so paint() must not return in
    // between.
    if (header.isDragging())
        g.beginTransparencyLayer (0.3f);

    g.fillAll (juce::Colour (0xff232323));
    drawTopShadow (g, getLocalBounds(), 0.1f, 15);

    const auto headerColour = getHeaderColour();
    g.setColour (headerColour);
    g.drawRect (getLocalBounds(), 1);

    const auto halfWidth = std::max (1.0f, (float) getWidth() / 2.0f);

    for (int x = 2; x < getWidth() + 10; x += 10)
    {
        // Strongest at the two sides and weakest in the middle: with a header alpha of 255, about
        // 27 at the edges and 9 at the centre.
        const auto alpha = std::min (
            255, juce::roundToInt ((std::abs ((float) x - halfWidth) / halfWidth + 0.5f) * 0.07f * (float) headerColour.getAlpha()));
        g.setColour (headerColour.withAlpha ((juce::uint8) std::max (0, alpha)));
        g.fillRect (x, 2, 9, getHeight() - 2);
    }

    auto* n = getNode();
    // Before its network is first prepared a container has no channels; one cable still shows where its signal will run,
    // where none would show its nodes as joined to nothing.
    const auto numChannels = n != nullptr ? std::max (1, n->getNumChannelsToProcess()) : 0;
    const auto bodyTop = getBodyTop();
    const auto B = std::max (0, getHeight() - bodyTop);
    const auto E = std::max (0, B - 10);
    // The output pin's zone gets what the input's leaves. For B = 100, E is 90 and both zones are
    // 24, which puts the pins at bodyTop + 17 and bodyTop + 83; for E = 30 the second zone shrinks
    // to 6.
    const auto f = std::min (E, 24), f2 = std::min (E - f, 24);
    const auto& children = getChildComponents();
    const auto isModChain = dynamic_cast<ModulationChainNode*> (n) != nullptr;
    const auto cableColour = darkenedCableColour (header.getColour());

    for (int c = 0; c < numChannels; ++c)
    {
        const auto o = (float) getChannelOffset (c, numChannels);
        const auto cx = (float) getWidth() / 2.0f + o;
        const juce::Point<float> inPin (cx, (float) (bodyTop + 5 + f / 2));
        const juce::Point<float> outPin (cx, (float) (bodyTop + 5 + E - f2 + f2 / 2));

        juce::Path p;
        // Lines are added as thin closed shapes because this path is filled, not stroked, together
        // with its arrows.
        const auto addLine = [this, &p] (juce::Point<float> a, juce::Point<float> b, float dotSize = 0.0f)
        {
            juce::Path segment;
            segment.addLineSegment ({ a, b }, 2.0f);
            p.addPath (segment);
            addCableArrows (p, { a, b }, paintTime, dotSize);
        };

        const auto top = [&] (int i)
        { return juce::Point<float> ((float) children[i]->getX() + (float) children[i]->getWidth() / 2.0f, (float) children[i]->getY()); };
        const auto bottom = [&] (int i) {
            return juce::Point<float> ((float) children[i]->getX() + (float) children[i]->getWidth() / 2.0f,
                                       (float) children[i]->getBottom());
        };

        auto* clone = dynamic_cast<CloneNode*> (n);
        // Chooses the first of the cases below. A clone container counts as splitting while its
        // second parameter is not zero; the count is checked first, as it may have fewer
        // parameters.
        const auto splitsSignal = dynamic_cast<SplitNode*> (n) != nullptr
                                  || (clone != nullptr && clone->getNumParameters() > 1 && clone->getParameterAt (1)->getValue() != 0.0);

        if (splitsSignal && ! children.isEmpty())
        {
            const auto connect = [&] (int i, bool withDots)
            {
                addLine (inPin, top (i), withDots ? getCableLevel (-1, c, true) : 0.0f);

                if (! isModChain)
                    addLine (bottom (i), outPin, withDots ? getCableLevel (i, c, false) : 0.0f);
            };

            // Beyond seven children the outer two and one straight line stand for the rest,
            // without arrows: eight children take 5 lines instead of 16.
            if (children.size() > 7)
            {
                connect (0, false);
                connect (children.size() - 1, false);
                addLine (inPin, outPin);
            }
            else
                for (int i = 0; i < children.size(); ++i)
                    connect (i, true);
        }
        else if (auto* branch = dynamic_cast<BranchNode*> (n))
        {
            // The value is cut to a whole number, so 2.7 picks child 2. An index without a child
            // leaves the two pins unconnected.
            const auto index = branch->getNumParameters() > 0 ? (int) branch->getParameterAt (0)->getValue() : 0;

            if (juce::isPositiveAndBelow (index, children.size()))
            {
                addLine (inPin, top (index));
                addLine (bottom (index), outPin);
            }
        }
        else if (dynamic_cast<SerialNode*> (n) != nullptr && ! children.isEmpty())
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
            vexa::fillPathWithin (g, DspNetworkPathFactory().createPath ("swap-orientation"),
                                  juce::Rectangle<int> (2, 2, std::min (getWidth(), 24) - 4, std::min (getHeight(), 24) - 4).toFloat());

            addLine (inPin, top (0));

            // Each line runs from the right edge of one child to the centre of the next, whose own
            // drawing covers the end of it.
            for (int i = 0; i + 1 < children.size(); ++i)
            {
                const auto& a = *children[i];
                const auto& b = *children[i + 1];
                addLine ({ (float) a.getRight(), (float) a.getY() + (float) a.getHeight() / 2.0f },
                         { (float) b.getX() + (float) b.getWidth() / 2.0f, (float) b.getY() + (float) b.getHeight() / 2.0f });
            }

            addLine (bottom (children.size() - 1), outPin);
        }
        else if (dataReference["FactoryPath"].toString() == "container.multi")
        {
            // The first channel of the current child. With children of 2 and 1 channels, channels
            // 0 and 1 go to the first and channel 2 to the second.
            auto start = 0;

            for (int i = 0; i < children.size(); ++i)
            {
                auto* childNode = children[i]->getNode();
                const auto width = childNode != nullptr ? std::max (1, childNode->getNumChannelsToProcess()) : 1;

                if (c >= start && c < start + width && childNode != nullptr && ! childNode->isBypassed())
                {
                    const auto local = (float) getChannelOffset (c - start, width);
                    addLine (inPin, top (i).translated (local, 0.0f), getCableLevel (-1, c, true));
                    addLine (bottom (i).translated (local, 0.0f), outPin, getCableLevel (-1, c, false));
                }

                // Counted for bypassed children too, so that those after them stay on their own
                // channels.
                start += width;
            }
        }

        // A bypassed container shows its pins without cables.
        if (n != nullptr && ! n->isBypassed())
        {
            g.setColour (cableColour);
            g.fillPath (p);
        }

        drawPin (g, inPin);
        drawPin (g, outPin);
    }

    drawHelpPanels (g);
    drawDropMarkers (g);

    if (header.isDragging())
        g.endTransparencyLayer();
}
} // namespace nodalis
