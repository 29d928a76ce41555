/*
 * Draws the strip of a send or receive node and turns a drag between two such strips into a cable
 * connection. A mouse press starts the drag and marks the strips that would accept it; entering
 * one compares the two nodes' specs, and dropping sorts the pair into send and receive before
 * connecting them under the network's write lock. The marks are set and cleared by walking the
 * component tree from the graph, so the strips need no list of each other. A timer feeds the meter
 * from the cable's peaks and shows the connection state again on each tick.
 */
#include "nodes/editor/routing/DynamicCableEditor.h"

#include "nodes/editor/DspNetworkGraph.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/graph/node/NodeBase.h"
#include "nodes/library/routing/SendReceive.h"
#include "nodes/runtime/Error.h"
#include "ui/style/Fonts.h"
#include "ui/style/Icons.h"
#include "ui/style/PathFactory.h"
#include "ui/widgets/ComponentTree.h"

#include <optional>

namespace nodalis::cable
{
namespace
{
// Specs count as prepared only when all three values are above zero; describeMismatch compares
// nothing before that.
bool isValid (const PrepareSpecs& specs) noexcept { return specs.numChannels > 0 && specs.sampleRate > 0.0 && specs.blockSize > 0; }

/** The first mismatch of two nodes' specs, as the node shows it, or empty while either is unprepared. */
juce::String describeMismatch (const PrepareSpecs& own, const PrepareSpecs& other)
{
    if (! isValid (own) || ! isValid (other))
        return {};

    std::optional<Error> error;

    // Only the first difference is reported, channels before sample rate before block size. With 2
    // channels here and 1 in the other node, the error carries 1 and then 2, and a differing
    // sample rate goes unmentioned until the channels agree.
    if (own.numChannels != other.numChannels)
        error = Error { ErrorCode::ChannelMismatch, other.numChannels, own.numChannels };
    else if (own.sampleRate != other.sampleRate)
        error = Error { ErrorCode::SampleRateMismatch, (int) other.sampleRate, (int) own.sampleRate };
    else if (own.blockSize != other.blockSize)
        error = Error { ErrorCode::BlockSizeMismatch, other.blockSize, own.blockSize };

    return error.has_value() ? error->toString() : juce::String();
}

dynamic::editor* editorOf (const juce::DragAndDropTarget::SourceDetails& details)
{
    // Null when the drag comes from another kind of component, or when its source has been deleted
    // meanwhile, so callers must check the result.
    return dynamic_cast<dynamic::editor*> (details.sourceComponent.get());
}

bool isSendNode (const NodeBase* node) { return node != nullptr && node->getValueTree()["FactoryPath"].toString() == "routing.send"; }
} // namespace

dynamic::editor::editor (NodeBase* node, vexa::PooledUIUpdater* updater)
    : NodalisExtraComponent (node, updater),
      isSend (isSendNode (node)),
      meter (0.0f, 0.0f, vexa::VuMeter::Type::StereoHorizontal),
      icon (vexa::createIcon ("routing-cable"))
{
    meter.setLinearMode();
    meter.setInterceptsMouseClicks (false, false);
    meter.setColour (vexa::VuMeter::backgroundColourId, juce::Colour (0xff383838));
    meter.setColour (vexa::VuMeter::ledColourId, juce::Colour (0xffaaaaaa));
    // Added hidden; the refresh at the end of the constructor shows it if the node is already
    // connected.
    addChildComponent (meter);

    // Where the graph draws the cable between a send and its receive nodes.
    getProperties().set ("circleOffsetX", isSend ? 41.0 : -41.0);
    getProperties().set ("circleOffsetY", -11.5);

    setSize (100, 18);
    refresh();
}

dynamic::editor::~editor() = default;

routing::send<dynamic>* dynamic::editor::getSendObject() const
{
    auto* node = getObject();
    // The cast is unchecked: isSend, fixed at construction from the node's factory path, is what
    // picks the type. Callers rely on the null result to tell the two kinds of editor apart.
    return isSend && node != nullptr ? static_cast<routing::send<dynamic>*> (node->getObjectPtr()) : nullptr;
}

routing::receive<dynamic>* dynamic::editor::getReceiveObject() const
{
    auto* node = getObject();
    return ! isSend && node != nullptr ? static_cast<routing::receive<dynamic>*> (node->getObjectPtr()) : nullptr;
}

bool dynamic::editor::isConnected() const
{
    if (auto* s = getSendObject())
        return ! s->cable.getConnectedIds().isEmpty();

    if (auto* r = getReceiveObject())
        return r->isConnected();

    return false;
}

bool dynamic::editor::feeds (const editor& receiveEditor) const
{
    auto* s = getSendObject();
    auto* r = receiveEditor.getReceiveObject();
    // Compares addresses, so it is true only for this very cable object, not for another one with
    // equal settings. The connection is tested before the source is asked for.
    return s != nullptr && r != nullptr && r->isConnected() && &r->getSource() == &s->cable;
}

void dynamic::editor::refresh()
{
    meter.setVisible (isConnected());
    repaint();
}

void dynamic::editor::connect (editor& sendEditor, editor& receiveEditor)
{
    auto* s = sendEditor.getSendObject();
    auto* r = receiveEditor.getReceiveObject();
    auto* node = sendEditor.getObject();
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    if (s == nullptr || r == nullptr || network == nullptr)
        return;

    {
        // The cable is sized again for its readers, which the audio thread must not see halfway.
        const vexa::SpinReadWriteLock::ScopedWriteLock guard (network->getNetworkLock());
        dynamic::connect (s->cable, *r, true);
    }

    // Done after the lock is released, so that the audio thread is kept out only while the cable
    // is rewired, not while components update.
    sendEditor.refresh();
    receiveEditor.refresh();
}

juce::Component* dynamic::editor::findGraph()
{
    if (auto* graph = vexa::findEnclosing<DspNetworkGraph> (this))
        return graph;

    // Keeps the result usable outside a graph, as callers dereference it without a check.
    return getTopLevelComponent();
}

void dynamic::editor::markTargets (bool shouldMark)
{
    auto* root = findGraph();
    // Built by hand with this editor as its source, so that marking asks the same
    // isInterestedInDragSource that decides about the real drag.
    const SourceDetails details (juce::var(), this, {});

    vexa::callRecursive (*root,
                         [&] (juce::Component& c)
                         {
                             if (auto* other = dynamic_cast<editor*> (&c))
                             {
                                 // With shouldMark false this clears every editor found, whichever
                                 // one had started the drag.
                                 other->markedAsTarget = shouldMark && other->isInterestedInDragSource (details);
                                 other->repaint();
                             }

                             return false;
                         });

    root->repaint();
}

bool dynamic::editor::isInterestedInDragSource (const SourceDetails& details)
{
    auto* other = editorOf (details);
    // Only opposite kinds pair up: a send strip accepts a receive strip and the reverse, never
    // itself or its own kind.
    return other != nullptr && other != this && other->isSend != isSend;
}

void dynamic::editor::itemDragEnter (const SourceDetails& details)
{
    hovered = true;

    // The text is only shown: a mismatch tints the strip in paint, but itemDropped connects the
    // pair regardless. It stays empty while either node is unprepared.
    if (auto* other = editorOf (details); other != nullptr && other->getObject() != nullptr && getObject() != nullptr)
        dropResult = describeMismatch (getObject()->getLastSpecs(), other->getObject()->getLastSpecs());

    repaint();
}

void dynamic::editor::itemDragExit (const SourceDetails&)
{
    hovered = false;
    dropResult = {};
    repaint();
}

void dynamic::editor::itemDropped (const SourceDetails& details)
{
    hovered = false;
    dropResult = {};

    if (auto* other = editorOf (details); other != nullptr && isInterestedInDragSource (details))
    {
        // The drag may go either way, whereas connect needs the send editor first.
        if (isSend)
            connect (*this, *other);
        else
            connect (*other, *this);
    }

    // Runs on the drop target, yet clears the marks that the source editor set, since both walk
    // the same graph.
    markTargets (false);
}

void dynamic::editor::mouseDown (const juce::MouseEvent& e)
{
    // A right click disconnects a connected receive node; any other click starts a drag.
    if (auto* r = getReceiveObject(); e.mods.isRightButtonDown() && r != nullptr && r->isConnected())
    {
        // Needs no null check, because getReceiveObject has returned an object only if the node
        // exists.
        auto* node = getObject();
        auto* network = node->getRootNetwork();
        auto& source = r->getSource();

        if (network != nullptr)
        {
            const vexa::SpinReadWriteLock::ScopedWriteLock guard (network->getNetworkLock());
            dynamic::connect (source, *r, false);
        }

        refresh();

        // The send node's editor shows its list again.
        vexa::callRecursive (*findGraph(),
                             [] (juce::Component& c)
                             {
                                 if (auto* other = dynamic_cast<editor*> (&c))
                                     other->refresh();

                                 return false;
                             });
        findGraph()->repaint();

        return;
    }

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

    // A drag that is already under way is left to finish, so a second press cannot replace its
    // source.
    if (container == nullptr || container->isDragAndDropActive() || getObject() == nullptr)
        return;

    // The targets identify the drag by its source component, not by the text "cable". The last
    // argument keeps the drag image inside this window.
    container->startDragging ("cable", this, juce::ScaledImage (createComponentSnapshot (getLocalBounds(), true, 1.0f), 1.0), false);
    markTargets (true);
}

// The press began on this component, so the release arrives here too, even over empty space where
// no itemDropped follows; without this the marks would stay.
void dynamic::editor::mouseUp (const juce::MouseEvent&) { markTargets (false); }

void dynamic::editor::resized()
{
    // At the initial 100 x 18 the icon gets 11 x 14 pixels at (2, 2) and the meter 83 x 16 at (16,
    // 1). A strip narrower than 15 gives its whole width to the icon.
    const auto s = std::min (getWidth(), 15);
    iconArea = getLocalBounds().removeFromLeft (s).toFloat().reduced (2.0f);
    meter.setBounds (getLocalBounds().withTrimmedLeft (s).reduced (1));
}

void dynamic::editor::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    const auto colour = findNodeColour();

    g.setColour (colour.withMultipliedAlpha (0.5f));
    g.fillRoundedRectangle (area, area.getHeight() * 0.5f);
    g.setColour ((markedAsTarget || hovered) ? juce::Colours::white : juce::Colours::white.withAlpha (0.3f));
    g.drawRoundedRectangle (area.reduced (0.5f), area.getHeight() * 0.5f, 1.0f);

    g.setColour (juce::Colours::white.withAlpha (0.8f));
    vexa::fillPathWithin (g, icon, iconArea);

    // The text takes the place of the meter, which refresh hides under the same condition. At the
    // usual size it starts at x = 16, where the meter would.
    if (! isConnected())
    {
        g.setFont (vexa::fonts::regular (11.0f));
        g.drawText (juce::String ("Drag to ") + (isSend ? "receive" : "send"), area.withTrimmedLeft (iconArea.getRight() + 3.0f),
                    juce::Justification::centredLeft, true);
    }

    if (hovered)
    {
        // White for a fitting or unprepared pair, red when itemDragEnter found a mismatch.
        g.setColour ((dropResult.isEmpty() ? juce::Colours::white : juce::Colour (0xffbb3434)).withAlpha (0.25f));
        g.fillRoundedRectangle (area, area.getHeight() * 0.5f);
    }
}

void dynamic::editor::timerCallback()
{
    NodalisExtraComponent::timerCallback();

    auto left = 0.0f, right = 0.0f;

    if (auto* s = getSendObject())
    {
        left = s->cable.getPeak (0);
        // Only a two-channel cable has separate sides; with any other channel count the first
        // channel's peak drives both bars.
        right = s->cable.getNumChannels() == 2 ? s->cable.getPeak (1) : left;
    }
    else if (auto* r = getReceiveObject())
    {
        const auto& source = r->getSource();
        // The receive strip shows the level after its feedback gain: a cable peak of 0.8 with a
        // feedback of 0.5 reads 0.4, while the send strip shows 0.8.
        const auto gain = r->getFeedback();
        left = source.getPeak (0) * gain;
        right = (source.getNumChannels() == 2 ? source.getPeak (1) : source.getPeak (0)) * gain;
    }

    meter.setPeak (left, right);
    // Repeated on each tick, so that a connection changed elsewhere shows up without a
    // notification.
    refresh();
}
} // namespace nodalis::cable
