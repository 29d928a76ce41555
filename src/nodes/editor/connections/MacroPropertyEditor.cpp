/*
 * Edits the properties of a parameter or node above a searchable list of its connections. The
 * constructor picks one of two modes: list mode shows the children of a given connection tree, and
 * otherwise the list holds the connections of other parameters that drive this one. Both fill the
 * connections array, from which rebuildConnectionEditors makes the rows. Deleting a row or adding
 * a connection changes the network's tree and leaves the array alone; asynchronous tree listeners
 * then update the array and rebuild, so undo takes the same path.
 */
#include "nodes/editor/connections/MacroPropertyEditor.h"

#include "base/async/Prompts.h"
#include "core/controller/MainController.h"
#include "nodes/editor/DspNetworkGraph.h"
#include "nodes/editor/DspNetworkGraphActions.h"
#include "nodes/editor/EditorServices.h"
#include "nodes/editor/NodeComponent.h"
#include "nodes/graph/connections/DragDescription.h"
#include "nodes/graph/containers/NodeContainer.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/graph/node/Parameter.h"
#include "ui/style/Fonts.h"
#include "ui/style/Icons.h"
#include "ui/style/look_and_feel/PopupLookAndFeel.h"
#include "ui/widgets/layout/ZoomableViewport.h"

namespace nodalis
{
namespace
{
// A menu result carries its kind and index in one number: 9002 is macro 2 and 12001 is modulator
// 1. handleAddMenuResult takes the offsets off again.
constexpr int macroIdOffset = 9000, modulationIdOffset = 12000;

juce::UndoManager* getUndoManager (NodeBase* node)
{
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;
    return network != nullptr ? network->getUndoManager (false) : nullptr;
}

vexa::PopupLookAndFeel& getAddMenuLookAndFeel()
{
    // Static because a menu refers to its look and feel without owning it, and the menu is
    // returned and shown after createAddMenu has ended.
    static vexa::PopupLookAndFeel laf;
    return laf;
}
} // namespace

//==============================================================================
MacroPropertyEditor::ConnectionEditor::ConnectionEditor (NodeBase* n, juce::ValueTree connection, bool showSourceInTitle)
    : node (n),
      data (connection),
      deleteButton ("delete", this, factory),
      gotoButton ("goto", this, factory),
      propertyEditor (n, true, connection, { "NodeId", "ParameterId", "Enabled" }, false),
      showSource (showSourceInTitle)
{
    addAndMakeVisible (deleteButton);
    addAndMakeVisible (gotoButton);
    addAndMakeVisible (propertyEditor);

    if (auto* network = n != nullptr ? n->getRootNetwork() : nullptr)
        if (auto* target = network->getNodeWithId (data["NodeId"].toString()))
            nodeColour = NodeBase::getEffectiveNodeColour (target->getValueTree());

    propertyEditor.setSize (400, propertyEditor.getPanel().getTotalContentHeight());
    setSize (propertyEditor.getWidth(), propertyEditor.getHeight() + 24);
}

MacroPropertyEditor::ConnectionEditor::~ConnectionEditor() = default;

juce::String MacroPropertyEditor::ConnectionEditor::getTitle (bool showSource, const juce::ValueTree& connection)
{
    if (showSource)
    {
        // Climbs from the connection over its "Connections" list to the source parameter; two more
        // steps up from there lead to the node that owns it.
        const auto sourceParameter = connection.getParent().getParent();
        return sourceParameter.getParent().getParent()["ID"].toString() + "." + sourceParameter["ID"].toString();
    }

    return connection["NodeId"].toString() + "." + connection["ParameterId"].toString();
}

void MacroPropertyEditor::ConnectionEditor::buttonClicked (juce::Button* b)
{
    if (b == &deleteButton)
    {
        // Deferred so that the click handler has returned before the tree changes. The lambda
        // copies the tree handle and a weak node instead of capturing this, so it still works when
        // the row has been destroyed meanwhile.
        juce::MessageManager::callAsync (
            [tree = data, weakNode = node]() mutable
            {
                auto parent = tree.getParent();

                // A second click queued before the first removal ran finds the connection already
                // without a parent.
                if (! parent.isValid())
                    return;

                auto* um = getUndoManager (weakNode.get());

                if (um != nullptr)
                    um->beginNewTransaction();

                parent.removeChild (parent.indexOf (tree), um);
            });
        return;
    }

    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;
    auto* target = network != nullptr ? network->getNodeWithId (data["NodeId"].toString()) : nullptr;
    auto* viewport = findParentComponentOfClass<vexa::ZoomableViewport>();

    if (target == nullptr || viewport == nullptr)
        return;

    // Deferred like the deletion, with weak pointers to the viewport and the target, since either
    // may go before the message runs.
    juce::MessageManager::callAsync (
        [weakViewport = juce::Component::SafePointer<vexa::ZoomableViewport> (viewport),
         weakTarget = juce::WeakReference<NodeBase> (target)]
        {
            auto* v = weakViewport.getComponent();
            auto* t = weakTarget.get();

            if (v == nullptr || t == nullptr)
                return;

            v->showPopup (nullptr);

            if (auto* graph = dynamic_cast<DspNetworkGraph*> (v->getContent()))
                if (auto* component = DspNetworkGraph::Actions::findNodeComponent (*graph, t))
                    component->grabKeyboardFocus();

            if (auto* network = t->getRootNetwork())
            {
                network->getSelection().deselectAll();
                network->selectNodeWithModifiers (t, 0);
            }
        });
}

void MacroPropertyEditor::ConnectionEditor::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0D));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);

    const auto t = std::min (getHeight(), 24);
    const auto title = getTitle (showSource, data);
    const auto font = vexa::fonts::monospace (15.0f);

    if (getNodeColour().getAlpha() != 0)
    {
        const juce::Rectangle<float> row (3.0f, 4.0f, (float) getWidth() - 6.0f, (float) t - 8.0f);
        // The width free on each side of the centred title, with 15 kept as gap. At a width of 400
        // and a title of 185 each side gets 100: the left bar runs from 23 to 103, clear of the
        // goto button, and the right one from 297 to 397. A title too wide for this gives a
        // negative side and no bars.
        const auto side = ((float) getWidth() - (font.getStringWidthFloat (title) + 15.0f)) / 2.0f;

        g.setColour (getNodeColour());

        if (side > 0.0f)
        {
            const auto left =
                juce::Rectangle<float> (3.0f + std::min (side, 20.0f), row.getY(), side - std::min (side, 20.0f), row.getHeight());
            g.fillRoundedRectangle (left.getIntersection (row), 3.0f);
            g.fillRoundedRectangle (juce::Rectangle<float> (row.getRight() - side, row.getY(), side, row.getHeight()).getIntersection (row),
                                    3.0f);
        }
    }

    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText (title, juce::Rectangle<int> (0, 0, getWidth(), t), juce::Justification::centred, true);
}

void MacroPropertyEditor::ConnectionEditor::resized()
{
    const auto s = std::min (getWidth(), 24), t = std::min (getHeight(), 24);
    deleteButton.setBounds (getWidth() - s + 4, 4, std::max (0, s - 8), std::max (0, t - 8));
    gotoButton.setBounds (2, 2, 16, 16);
    propertyEditor.setBounds (0, t, getWidth(), getHeight() - t);
}

//==============================================================================
MacroPropertyEditor::Content::Content (MacroPropertyEditor& owner) : parent (owner), icon (vexa::createIcon ("search"))
{
    searchField.setName ("Search");
    searchField.addListener (&parent);
    searchField.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x33));
    searchField.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff90ffb1));
    searchField.setFont (vexa::fonts::regular (13.0f));
    addAndMakeVisible (searchField);
}

MacroPropertyEditor::Content::~Content() { searchField.removeListener (&parent); }

void MacroPropertyEditor::Content::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    g.setColour (juce::Colours::white);
    g.setFont (vexa::fonts::bold (15.0f));
    g.drawText ("Connections",
                juce::Rectangle<int> (std::min (w, 16), std::min (h, 5), w - std::min (w, 16), std::max (0, std::min (h - 5, 30))),
                juce::Justification::centred, true);

    // Works on a copy, because applyTransform changes the path in place and each repaint would
    // turn the icon by another half turn.
    auto p = icon;
    p.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
    vexa::fillPathWithin (g, p, { 4.0f, 44.0f, 16.0f, 16.0f });
}

void MacroPropertyEditor::Content::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto top = std::min (h, 40);
    searchField.setBounds (std::min (w, 24), top, w - std::min (w, 24), std::min (h - top, 24));
}

//==============================================================================
MacroPropertyEditor::MacroPropertyEditor (NodeBase* n, juce::ValueTree data, const juce::Identifier& childId)
    : node (n), propertyEditor (n, false, data), content (*this)
{
    // A container lists the connections under childId, and so does any node when childId names its
    // modulation targets. Other combinations ignore childId and treat data as the tree of a single
    // parameter.
    listMode = dynamic_cast<NodeContainer*> (n) != nullptr || childId == juce::Identifier ("ModulationTargets");

    if (listMode)
    {
        connectionList = data.getChildWithName (childId);

        for (const auto& c : connectionList)
            connections.add (c);

        // A connection that goes leaves the list; one that comes joins it, as its maker expects to see it.
        connectionListListener.setCallback (connectionList, vexa::valuetree::AsyncMode::Asynchronous,
                                            [this] (const juce::ValueTree& child, bool wasAdded)
                                            {
                                                if (wasAdded)
                                                {
                                                    // The callback comes later than the change, so the
                                                    // child may have left again or be listed already;
                                                    // both cases are skipped. Inserting at the tree's
                                                    // index keeps the rows in tree order.
                                                    if (child.getParent() == connectionList && ! connections.contains (child))
                                                        connections.insert (connectionList.indexOf (child), child);
                                                }
                                                else
                                                    connections.removeAllInstancesOf (child);

                                                rebuildConnectionEditors();
                                            });
    }
    else if (n != nullptr)
    {
        // Comparing two ValueTrees asks whether they share the same data object, so another
        // parameter with equal properties is not taken by mistake. Without a match, parameter
        // stays null and the list empty.
        for (auto* p : n->getParameters())
            if (p->getTreeWithValue() == data)
            {
                parameter = p;
                break;
            }

        collectTargetConnections();

        // A source's connection to this parameter that goes, or comes back through undo, is followed at once: the list
        // would else keep an editor over a removed connection, and miss one that "Add connection" has just made.
        if (auto* network = n->getRootNetwork())
        {
            targetConnectionListener.setTypeToWatch ("Connections");
            // Watches the whole network, because a connection is stored under its source, which
            // can lie elsewhere in the tree.
            targetConnectionListener.setCallback (network->getValueTree(), vexa::valuetree::AsyncMode::Asynchronous,
                                                  [this] (const juce::ValueTree& child, bool)
                                                  {
                                                      auto* target = parameter.get();

                                                      if (target == nullptr || ! child.hasType ("Connection")
                                                          || ! target->matchesConnection (child))
                                                          return;

                                                      collectTargetConnections();
                                                      rebuildConnectionEditors();
                                                  });
        }
    }

    addAndMakeVisible (propertyEditor);
    addAndMakeVisible (viewport);
    // False leaves ownership here: content is a member, and the viewport must not delete it.
    viewport.setViewedComponent (&content, false);

    if (! listMode)
    {
        addAndMakeVisible (addButton);
        addButton.setLookAndFeel (&addLaf);
        addButton.addListener (this);
    }

    // Equal limits fix the width, so dragging the resizer changes the height alone. The scroll bar
    // gets its own width beside the rows.
    const auto width = propertyEditor.getWidth() + viewport.getScrollBarThickness();
    constrainer.setMinimumWidth (width);
    constrainer.setMaximumWidth (width);
    addAndMakeVisible (resizer);
    setSize (width, getDefaultHeight());
    // Set before the first rebuild, which would otherwise see a changed count and size the
    // component again.
    sizedForConnections = connections.size();
    rebuildConnectionEditors();
}

int MacroPropertyEditor::getDefaultHeight() const noexcept
{
    // Two connections of a parameter with properties 100 high give 320 + 32 + 100 = 452, where 32
    // is the add button's strip.
    return getListHeight() + (listMode ? 0 : 32) + propertyEditor.getHeight();
}

MacroPropertyEditor::~MacroPropertyEditor()
{
    // JUCE expects a look and feel to have no users left when it is destroyed, so the button lets
    // go first.
    addButton.setLookAndFeel (nullptr);
    connectionEditors.clear();
}

void MacroPropertyEditor::collectTargetConnections()
{
    connections.clear();

    // A macro can drive several targets, so its connections are filtered down to those that lead
    // to this parameter.
    if (auto* target = parameter.get())
        for (auto* macro : target->getConnectedMacroParameters())
            for (const auto& c : macro->getTreeWithValue().getChildWithName ("Connections"))
                if (target->matchesConnection (c))
                    connections.add (c);
}

int MacroPropertyEditor::getListHeight() const noexcept
{
    // One connection gives 210 and five give 650; from six on the limit of 700 holds.
    return connections.isEmpty() ? 10 : std::min (700, connections.size() * 110 + 100);
}

void MacroPropertyEditor::rebuildConnectionEditors()
{
    connectionEditors.clear();

    // A list that grew or shrank while open gets the height it would have had from the start.
    if (connections.size() != sizedForConnections)
    {
        // Only a changed count resets the height, so filtering or a plain rebuild keeps what the
        // user dragged it to.
        sizedForConnections = connections.size();
        setSize (getWidth(), getDefaultHeight());
    }

    for (const auto& c : connections)
    {
        // Both sides are in lower case. Hidden rows stay in connections, so the filter alters
        // neither the data nor the height.
        if (searchFilter.isNotEmpty() && ! ConnectionEditor::getTitle (! listMode, c).toLowerCase().contains (searchFilter))
            continue;

        auto* editor = connectionEditors.add (std::make_unique<ConnectionEditor> (node.get(), c, ! listMode));
        content.addAndMakeVisible (editor);
    }

    // The first row starts below the search field; two rows of 99 then lie at 84 and 193, and the
    // content ends up 302 high.
    auto y = 84;

    for (auto* editor : connectionEditors)
    {
        editor->setBounds (0, y, editor->getWidth(), editor->getHeight());
        y += editor->getHeight() + 10;
    }

    content.setSize (propertyEditor.getWidth(), y);
    // Needed even when the size stayed the same, since the visibility of the viewport and the
    // resizer follows the count.
    resized();
}

void MacroPropertyEditor::resized()
{
    // Goes by the connections and not by the visible rows: a search without matches must keep the
    // viewport, or its search field would vanish with it.
    viewport.setVisible (! connections.isEmpty());
    resizer.setVisible (connections.size() > 2);

    propertyEditor.setTopLeftPosition (0, 0);
    auto area = getLocalBounds().withTop (std::min (getHeight(), propertyEditor.getBottom()));

    if (! listMode)
        addButton.setBounds (area.removeFromBottom (std::min (area.getHeight(), 32)));

    viewport.setBounds (area);

    const auto s = std::min ({ viewport.getScrollBarThickness(), getWidth(), getHeight() });
    resizer.setBounds (getWidth() - s, getHeight() - s, s, s);
}

void MacroPropertyEditor::textEditorTextChanged (juce::TextEditor& editor)
{
    searchFilter = editor.getText().toLowerCase();
    rebuildConnectionEditors();
}

// Starts at the node's parent and climbs, so nearer levels come first. Each level offers its own
// parameters as macros, and a container also its children that are modulation sources.
// createAddMenu and handleAddMenuResult both rely on this order, since a menu id holds nothing but
// an index.
void MacroPropertyEditor::collectSources (juce::Array<Source>& macros, juce::Array<Source>& modulators) const
{
    auto* n = node.get();

    for (auto* level = n != nullptr ? n->findParentNode() : nullptr; level != nullptr; level = level->findParentNode())
    {
        if (auto* container = dynamic_cast<NodeContainer*> (level))
            for (auto* child : container->getChildren())
                if (dynamic_cast<ModulationSourceNode*> (child) != nullptr)
                    modulators.add ({ level->getId(), child->getId() });

        for (auto* p : level->getParameters())
            macros.add ({ level->getId(), p->getId() });
    }
}

juce::PopupMenu MacroPropertyEditor::createAddMenu() const
{
    juce::Array<Source> macros, modulators;
    collectSources (macros, modulators);

    juce::PopupMenu menu;
    menu.setLookAndFeel (&getAddMenuLookAndFeel());

    if (! macros.isEmpty())
    {
        menu.addSectionHeader ("Connect to Macro Parameter");

        for (int i = 0; i < macros.size(); ++i)
            menu.addItem (macroIdOffset + i, macros[i].levelId + macros[i].sourceId);
    }

    if (! modulators.isEmpty())
    {
        menu.addSectionHeader ("Connect to Modulation");

        for (int i = 0; i < modulators.size(); ++i)
            menu.addItem (modulationIdOffset + i, modulators[i].levelId + modulators[i].sourceId);
    }

    return menu;
}

void MacroPropertyEditor::handleAddMenuResult (int result)
{
    juce::Array<Source> macros, modulators;
    collectSources (macros, modulators);

    juce::var description;

    // 9001 gives macros[1] and 12000 gives modulators[0]. A dismissed menu reports 0, which lies
    // below both offsets and ends in the return. A macro is named by its node's id and its own, a
    // modulator by its own id alone.
    if (const auto i = result - macroIdOffset; result < modulationIdOffset && juce::isPositiveAndBelow (i, macros.size()))
        description = createParameterDragDescription (macros[i].levelId, macros[i].sourceId, false);
    else if (const auto j = result - modulationIdOffset; juce::isPositiveAndBelow (j, modulators.size()))
        description = createParameterDragDescription (modulators[j].sourceId, {}, true);
    else
        return;

    auto* target = parameter.get();

    if (target == nullptr)
        return;

    if (auto* um = getUndoManager (node.get()))
        um->beginNewTransaction();

    // The list is not touched here: the new connection comes back through
    // targetConnectionListener, which collects and rebuilds.
    target->addConnectionFrom (description);
}

void MacroPropertyEditor::buttonClicked (juce::Button* b)
{
    auto* controller = findController (node.get());

    if (b != &addButton || listMode || controller == nullptr)
        return;

    // The editor may have been closed by the time a choice arrives, so the callback holds it
    // weakly.
    controller->getPrompts().chooseFromMenu (createAddMenu(), &addButton,
                                             [weak = juce::WeakReference<MacroPropertyEditor> (this)] (int result)
                                             {
                                                 if (auto* editor = weak.get())
                                                     editor->handleAddMenuResult (result);
                                             });
}
} // namespace nodalis
