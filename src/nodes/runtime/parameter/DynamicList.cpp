/*
 * Keeps a node's outputs in step with the children of its SwitchTargets tree, one slot for each
 * child. The NumParameters property and the tree can both change the count: updateNumOutputs()
 * makes the tree follow the property, and rebuildMultiOutputSlots() makes the slots follow the
 * tree. The rebuilding flag stops the list's own tree edits from setting off rebuilds. Senders
 * reach the slots through call() under a try of outputLock, so a value that meets a swap is
 * dropped.
 */
#include "nodes/runtime/parameter/DynamicList.h"

#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis::parameter
{
dynamic_list::MultiOutputSlot::MultiOutputSlot (NodeContext& node, const juce::ValueTree& tree)
    : switchTarget (tree), parentNode (&node), holder (new dynamic_base_holder())
{
    switchTarget.getOrCreateChildWithName (PropertyIds::Connections, node.getUndoManager());
    connections = node.createOutputConnections (switchTarget, *holder);
}

dynamic_list::MultiOutputSlot::~MultiOutputSlot() = default;

bool dynamic_list::MultiOutputSlot::isWaitingForTargets() const
{
    // A holder with a parameter has its target. Otherwise only unresolved connections count as
    // waiting, so an output that was never connected doesn't hold up the others.
    if (holder->getParameter() != nullptr)
        return false;

    if (connections != nullptr)
        return connections->hasUnresolvedConnections();

    return false;
}

bool dynamic_list::MultiOutputSlot::isConnectedTo (const juce::ValueTree& parameterTree) const
{
    return connections != nullptr && connections->isConnectedTo (parameterTree);
}

//==============================================================================
dynamic_list::dynamic_list() : outputs (std::make_unique<Outputs>()) {}

dynamic_list::~dynamic_list()
{
    // The slots' connections listen to the tree; they go before the tree listener does.
    const vexa::SpinReadWriteLock::ScopedWriteLock guard (outputLock);
    outputs.reset();
}

void dynamic_list::initialise (NodeContext& node)
{
    parentNode = &node;
    auto tree = node.getValueTree();
    auto* undoManager = node.getUndoManager();

    switchTargets = tree.getOrCreateChildWithName (PropertyIds::SwitchTargets, undoManager);

    if (auto old = tree.getChildWithName (PropertyIds::ModulationTargets); old.isValid())
        tree.removeChild (old, undoManager);

    {
        // The flag is up while the callback is installed, so a call made during this doesn't
        // rebuild before the parameter count is read.
        const juce::ScopedValueSetter guard (rebuilding, true);
        switchTargetListener.setCallback (switchTargets, vexa::valuetree::AsyncMode::Synchronous,
                                          [this] (juce::ValueTree, bool)
                                          {
                                              if (! rebuilding)
                                                  rebuildMultiOutputSlots();
                                          });
    }

    numParameters.setChangeCallback ([this] (const juce::Identifier&, const juce::var&) { updateNumOutputs(); });

    {
        // The count comes from the tree; the outputs are made once, below.
        const juce::ScopedValueSetter guard (rebuilding, true);
        numParameters.initialise (node);
    }

    if (! rebuildMultiOutputSlots())
    {
        // Targets may belong to nodes that don't exist yet, so the rebuild is tried again after
        // initialisation. The function answers false while a slot still waits, and true if the
        // list is gone.
        node.addPostInitFunction (
            [weakList = juce::WeakReference<dynamic_list> (this)]
            {
                auto* list = weakList.get();
                return list == nullptr || list->rebuildMultiOutputSlots();
            });
    }
}

void dynamic_list::setNumOutputs (int newNumOutputs, bool useUndo)
{
    auto* node = parentNode.get();
    numParameters.storeValue (std::max (0, newNumOutputs), useUndo && node != nullptr ? node->getUndoManager() : nullptr);
    // If storing the value has already run the change callback, the counts match by now and this
    // returns early.
    updateNumOutputs();
}

void dynamic_list::updateNumOutputs()
{
    auto* node = parentNode.get();

    if (rebuilding || node == nullptr || ! switchTargets.isValid())
        return;

    const auto wanted = std::max (0, numParameters.getValue());
    const auto existing = switchTargets.getNumChildren();

    if (wanted == existing)
        return;

    {
        const juce::ScopedValueSetter guard (rebuilding, true);
        auto* undoManager = node->getUndoManager();

        // Removes from the end, so the remaining indices stay valid: going from 5 to 2 takes
        // children 4, 3 and 2.
        for (int i = existing; i > wanted; --i)
            switchTargets.removeChild (i - 1, undoManager);

        for (int i = existing; i < wanted; ++i)
        {
            juce::ValueTree output (PropertyIds::SwitchTarget);
            // The new output is not in the tree yet, so this step needs no undo entry; undoing the
            // append below removes it whole.
            output.appendChild (juce::ValueTree (PropertyIds::Connections), nullptr);
            switchTargets.appendChild (output, undoManager);
        }
    }

    // One rebuild covers all the children that were added or removed above.
    rebuildMultiOutputSlots();
}

// Returns false if an output still waits for its target, in which case no kept value has been
// sent. The lock is held only for the two exchanges, and slots are made and deleted outside it.
bool dynamic_list::rebuildMultiOutputSlots()
{
    auto* node = parentNode.get();

    if (node == nullptr)
        return true;

    // The old outputs go first, away from any sender, so that two never watch the same connections.
    std::unique_ptr<Outputs> oldOutputs;
    std::vector<double> keptValues;

    {
        const vexa::SpinReadWriteLock::ScopedWriteLock guard (outputLock);

        for (int i = 0; i < outputs->numLastValues; ++i)
            keptValues.push_back (outputs->lastValues[(size_t) i].load());

        // An empty set takes the place of the old one rather than null, because call() and
        // getLastValue() use the pointer unchecked. Until the second swap, values sent to any
        // index are dropped.
        oldOutputs = std::exchange (outputs, std::make_unique<Outputs>());
        numOutputs = 0;
    }

    oldOutputs.reset();

    auto newOutputs = std::make_unique<Outputs>();

    for (const auto& switchTarget : switchTargets)
        newOutputs->slots.push_back (std::make_unique<MultiOutputSlot> (*node, switchTarget));

    // Sized before the swap, so that a sender never writes past the values.
    const auto count = (int) newOutputs->slots.size();
    // Values of removed outputs are kept. Shrinking from 4 to 2 leaves 4 values, so outputs 2 and
    // 3 get theirs back when the count grows again.
    newOutputs->numLastValues = std::max (count, (int) keptValues.size());
    // At least one element is allocated, even for a list without outputs.
    newOutputs->lastValues = std::make_unique<std::atomic<double>[]> ((size_t) std::max (1, newOutputs->numLastValues));

    for (size_t i = 0; i < keptValues.size(); ++i)
        newOutputs->lastValues[i] = keptValues[i];

    {
        const vexa::SpinReadWriteLock::ScopedWriteLock guard (outputLock);
        std::swap (outputs, newOutputs);
        numOutputs = count;
    }

    // After the swap this is the empty set from above.
    newOutputs.reset();

    for (const auto& slot : outputs->slots)
        if (slot->isWaitingForTargets())
            return false;

    for (int i = 0; i < count; ++i)
    {
        auto& holder = outputs->slots[(size_t) i]->getHolder();
        holder.call (outputs->lastValues[(size_t) i].load());
    }

    return true;
}

void dynamic_list::call (int index, double value) noexcept
{
    if (const vexa::SpinReadWriteLock::ScopedTryReadLock guard (&outputLock); guard)
    {
        // An index without a slot is ignored, and its value is not kept either.
        if (juce::isPositiveAndBelow (index, (int) outputs->slots.size()))
        {
            outputs->lastValues[(size_t) index] = value;
            outputs->slots[(size_t) index]->getHolder().call (value);
        }
    }
}

double dynamic_list::getLastValue (int index) const noexcept
{
    // The bound is the number of kept values, not of slots, so a removed output can still be read.
    // During a swap the answer is 0.
    if (const vexa::SpinReadWriteLock::ScopedTryReadLock guard (&outputLock); guard)
        if (juce::isPositiveAndBelow (index, outputs->numLastValues))
            return outputs->lastValues[(size_t) index].load();

    return 0.0;
}

dynamic_list::MultiOutputSlot* dynamic_list::getOutput (int index) const noexcept
{
    // The pointer is good only until the next rebuild, which replaces every slot.
    return juce::isPositiveAndBelow (index, (int) outputs->slots.size()) ? outputs->slots[(size_t) index].get() : nullptr;
}
} // namespace nodalis::parameter
