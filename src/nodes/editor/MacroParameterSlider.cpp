/*
 * Joins a macro parameter's knob to the value tree of its network. Listeners on range and
 * connection changes lead to checkAllParametersForWarning(), which walks the container's nodes,
 * compares ranges through matchesMacroRange() and shows or hides the warning button. In edit mode
 * the mouse events of the inner slider also arrive here and start a drag that names the node and
 * the parameter. The Delete key and the warning button change the tree through the network's undo
 * manager, and the listeners then respond asynchronously. Work that runs later holds the tree and
 * a weak reference to the network, not this component, which may be gone by then.
 */
#include "nodes/editor/MacroParameterSlider.h"

#include "base/async/SafeAsyncCall.h"
#include "core/services/PresetHandler.h"
#include "nodes/editor/EditorServices.h"
#include "nodes/editor/ModulationSourceBaseComponent.h"
#include "nodes/graph/containers/NodeContainer.h"
#include "nodes/graph/network/DspNetwork.h"
#include "ui/widgets/ComponentTree.h"

namespace nodalis
{
MacroParameterSlider::MacroParameterSlider (NodeBase* node, int parameterIndex)
    : factory ("MacroIcons", { { "warning" }, { "drag" } }), slider (node, parameterIndex), warningButton ("warning", nullptr, factory)
{
    addAndMakeVisible (slider);
    // Added without being shown: the button appears once a check finds a range that differs.
    addChildComponent (warningButton);
    setWantsKeyboardFocus (true);

    const auto rangeIds = vexa::ParameterRange::getRangePropertyIds();

    if (auto* network = node->getRootNetwork())
        networkRangeListener.setCallback (network->getValueTree(), rangeIds, vexa::valuetree::AsyncMode::Asynchronous,
                                          [this] (const juce::ValueTree& tree, const juce::Identifier&)
                                          {
                                              // The macro's own tree is left to ownRangeListener,
                                              // which rechecks every target without asking first
                                              // whether the changed tree is one of them.
                                              if (tree.hasType ("Parameter") && tree != slider.getParameterTree())
                                                  checkParameterForWarning (tree);
                                          });

    ownRangeListener.setCallback (slider.getParameterTree(), rangeIds, vexa::valuetree::AsyncMode::Asynchronous,
                                  [this] (const juce::Identifier& id, const juce::var& value)
                                  { checkAllParametersForWarning (id, value); });

    connectionsListener.setCallback (slider.getParameterTree().getChildWithName ("Connections"), vexa::valuetree::AsyncMode::Asynchronous,
                                     [this] (const juce::ValueTree&, bool)
                                     {
                                         // With no connections left a check would compare nothing
                                         // and leave the button as it was, so removing the last
                                         // one has to hide it here.
                                         if (slider.getParameterTree().getChildWithName ("Connections").getNumChildren() > 0)
                                             checkAllParametersForWarning();
                                         else
                                             warningButton.setVisible (false);
                                     });

    warningButton.onClick = [this] { copyFirstTargetRange(); };
    warningButton.setTooltip ("Source / Target range mismatch. Click to copy the first target range");

    // The parameter keeps the mode too, so a knob built anew for a parameter in edit mode starts
    // as a drag source again.
    if (auto* macro = dynamic_cast<NodeContainer::MacroParameter*> (slider.getParameter()); macro != nullptr && macro->isInEditMode())
        setDragMode (true);
}

// Works in both modes, since removing a listener that was not added has no effect.
MacroParameterSlider::~MacroParameterSlider() { slider.removeMouseListener (this); }

void MacroParameterSlider::setDragMode (bool on)
{
    // Disabled so that a drag draws a connection instead of turning the value; mouse listeners
    // still get the events of a disabled component.
    slider.setEnabled (! on);
    editMode = on;

    if (auto* macro = dynamic_cast<NodeContainer::MacroParameter*> (slider.getParameter()))
        macro->setEditMode (on);

    if (on)
    {
        // The second argument includes the slider's own children, so a drag that begins on one of
        // them counts as well.
        slider.addMouseListener (this, true);
        slider.setMouseCursor (ModulationSourceBaseComponent::createMouseCursor());
    }
    else
    {
        slider.removeMouseListener (this);
        slider.setMouseCursor (juce::MouseCursor::NormalCursor);
    }

    repaint();
}

void MacroParameterSlider::resized()
{
    // Leaves a strip of 10 pixels at the bottom: a height of 80 gives the slider 70, and a height
    // of 6 gives it 0 rather than a negative size.
    slider.setBounds (0, 0, getWidth(), getHeight() - std::min (getHeight(), 10));
    warningButton.setBounds (getWidth() - std::min (getWidth(), 18), 0, std::min (getWidth(), 18), std::min (slider.getHeight(), 18));
}

void MacroParameterSlider::paintOverChildren (juce::Graphics& g)
{
    if (! editMode)
        return;

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
    // Centred across and raised 8 pixels above the middle: at 100 by 80 the icon's corner is at
    // 40, 22.
    vexa::fillPathWithin (g, factory.createPath ("drag"),
                          juce::Rectangle<int> ((getWidth() - 20) / 2, (getHeight() - 20) / 2 - 8, 20, 20).toFloat());

    // Clamped in two steps so that the height can't go below zero. At 80 it becomes 76, then 68,
    // and the frame, which starts at 2, ends at 70 like the slider.
    auto h = std::max (getHeight() - 4, 0);
    h -= std::min (h, 8);
    const juce::Rectangle<float> area (2.0f, 2.0f, (float) std::max (getWidth() - 4, 0), (float) h);

    g.setColour (juce::Colour (0x0d90ffb1));
    g.fillRoundedRectangle (area, 3.0f);

    // True also when a child has the focus, so the outline stays after a click into the slider.
    if (hasKeyboardFocus (true))
    {
        g.setColour (juce::Colour (0xff90ffb1));
        g.drawRoundedRectangle (area, 3.0f, 1.0f);
    }
}

void MacroParameterSlider::mouseEnter (const juce::MouseEvent&) { slider.repaintParentGraph(); }
void MacroParameterSlider::mouseExit (const juce::MouseEvent&) { slider.repaintParentGraph(); }
void MacroParameterSlider::mouseUp (const juce::MouseEvent&) { slider.repaintParentGraph(); }

void MacroParameterSlider::mouseDrag (const juce::MouseEvent&)
{
    if (! editMode)
        return;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    auto* node = slider.getNode();

    // mouseDrag arrives again for each movement, so a drag already under way must not be started a
    // second time.
    if (container == nullptr || node == nullptr || container->isDragAndDropActive())
        return;

    // The var made from it below takes shared ownership, so the object is freed with the last copy
    // of the description.
    auto* description = new juce::DynamicObject();
    description->setProperty ("ID", node->getId());
    description->setProperty ("ParameterId", slider.getParameterTree()["ID"].toString());

    // The slider, not this component, is passed as the source that drop targets see. The last
    // argument keeps the drag inside JUCE's own window.
    container->startDragging (juce::var (description), &slider, juce::ScaledImage (ModulationSourceBaseComponent::createDragImage (false)),
                              false);
    slider.repaintParentGraph();
}

bool MacroParameterSlider::keyPressed (const juce::KeyPress& k)
{
    const auto mods = k.getModifiers();

    // Returning false hands key combinations on to the parent components.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    auto* node = slider.getNode();
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    if (network == nullptr)
        return false;

    if (k.getKeyCode() == juce::KeyPress::F11Key)
    {
        // Cleared first, so that only the targets of this macro end up selected.
        network->getSelection().deselectAll();

        // A node that two of the connections drive is toggled once, not back out of the selection.
        for (const auto& c : slider.getParameterTree().getChildWithName ("Connections"))
            if (auto* target = network->getNodeWithId (c["NodeId"].toString());
                target != nullptr && ! network->getSelection().isSelected (target))
                network->selectNodeWithModifiers (target, juce::ModifierKeys::ctrlModifier);

        return true;
    }

    if (k.getKeyCode() == juce::KeyPress::deleteKey || k.getKeyCode() == juce::KeyPress::backspaceKey)
    {
        // The knob goes with its parameter, so not inside its own key handler.
        juce::MessageManager::callAsync (
            [tree = slider.getParameterTree(), weak = juce::WeakReference<DspNetwork> (network)]() mutable
            {
                // Without the network the removal still runs, only without undo.
                auto* n = weak.get();
                auto* um = n != nullptr ? n->getUndoManager (false) : nullptr;

                if (um != nullptr)
                    um->beginNewTransaction();

                // A second Delete queued before the first has run finds the tree without a parent
                // and does nothing.
                if (auto parent = tree.getParent(); parent.isValid())
                    parent.removeChild (tree, um);
            });

        return true;
    }

    return false;
}

std::optional<bool> MacroParameterSlider::matchesMacroRange (const juce::ValueTree& target) const
{
    const auto macroRange = vexa::ParameterRange::fromValueTree (slider.getParameterTree());
    std::optional<bool> allEqual;

    for (const auto& c : slider.getParameterTree().getChildWithName ("Connections"))
    {
        // Both ids have to agree, because nodes of the same kind share parameter ids; the node is
        // two levels above its parameter. An unscaled target is skipped and so counts as not
        // connected.
        if (target["ID"].toString() != c["ParameterId"].toString()
            || target.getParent().getParent()["ID"].toString() != c["NodeId"].toString() || Parameter::isUnscaled (target))
            continue;

        // The first match starts from true, and one difference keeps the result false whatever
        // follows.
        allEqual = allEqual.value_or (true) && vexa::ParameterRange::fromValueTree (target) == macroRange;
    }

    return allEqual;
}

void MacroParameterSlider::checkParameterForWarning (const juce::ValueTree& target)
{
    if (matchesMacroRange (target).has_value())
        checkAllParametersForWarning();
}

void MacroParameterSlider::checkAllParametersForWarning (const juce::Identifier&, const juce::var&)
{
    auto* node = slider.getNode();

    if (node == nullptr)
        return;

    auto compared = false, anyDiffers = false;

    // A std::function, because the lambda has to call itself to reach the nodes of nested
    // containers.
    std::function<void (const juce::ValueTree&)> walk = [&] (const juce::ValueTree& tree)
    {
        if (tree.hasType ("Parameter"))
            if (const auto matches = matchesMacroRange (tree))
            {
                compared = true;
                anyDiffers = anyDiffers || ! *matches;
            }

        for (const auto& child : tree)
            walk (child);
    };

    // Starts below the container's own parameters, so the macro is not compared with itself.
    walk (node->getValueTree().getChildWithName ("Nodes"));

    if (compared)
        warningButton.setVisible (anyDiffers);
}

void MacroParameterSlider::copyFirstTargetRange()
{
    auto* node = slider.getNode();
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;
    auto* controller = findController (node);
    const auto first = slider.getParameterTree().getChildWithName ("Connections").getChild (0);

    auto* targetNode = network != nullptr ? network->getNodeWithId (first["NodeId"].toString()) : nullptr;
    auto* targetParameter = targetNode != nullptr ? targetNode->findParameterById (first["ParameterId"].toString()) : nullptr;

    // A failed lookup passes null down the chain, so a parameter found here also proves that the
    // network exists.
    if (targetParameter == nullptr || controller == nullptr)
        return;

    const auto macroRange = vexa::ParameterRange::fromValueTree (slider.getParameterTree());
    // Read before the question is asked: the range stored later is the one shown in the text, even
    // if the target changes meanwhile.
    const auto targetRange = vexa::ParameterRange::fromValueTree (targetParameter->getTreeWithValue());

    const auto text = "Do you want to copy the range of the first target to this parameter?  \n> Parameter Range: `" + macroRange.toString()
                      + "`  First target Range: `" + targetRange.toString() + "`  ";

    vexa::PresetHandler::showYesNoWindow (
        *controller, "Range mismatch", text, vexa::PresetHandler::IconType::Question,
        [tree = slider.getParameterTree(), targetRange, weak = juce::WeakReference<DspNetwork> (network)] (bool ok) mutable
        {
            auto* n = weak.get();

            if (! ok || n == nullptr)
                return;

            auto* um = n->getUndoManager (false);

            // Makes the copy an undo step of its own.
            if (um != nullptr)
                um->beginNewTransaction();

            // Storing the range sets off ownRangeListener while the knob exists, and the warning
            // stays if another target still differs.
            targetRange.storeToValueTree (tree, um);
        });
}
} // namespace nodalis
