/*
 * Connects a modulator to a source inside a global container and holds the shaping applied to that
 * source's value. A connection is written as text made of two ids. If its targets can't be found
 * on restoring, the text is kept as pending, and retryPendingConnection can try it again later.
 * The references to container and source change only under the audio lock, and isConnected needs
 * both.
 */
#include "modules/modulators/GlobalModulator.h"

#include "base/async/SafeAsyncCall.h"
#include "core/controller/LockHelpers.h"
#include "core/controller/MainController.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/ProcessorIterator.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "modules/modulators/GlobalModulatorContainer.h"
#include "modules/modulators/TableShaping.h"

namespace vexa
{
// The last argument sets how setGlobalAttribute reads the table switch.
GlobalModulator::GlobalModulator (Modulator& owner, bool anyValueSwitches)
    : LookupTableProcessor (owner.getMainController(), 1), modulator (owner), anyValueSwitchesTable (anyValueSwitches)
{
    // Only the containers that exist now are watched; one made later is not.
    for (auto* found : ProcessorIterator<GlobalModulatorContainer> (owner.getMainController()->getMainSynthChain()))
    {
        // Tells this object when a container's chain changes, so that lists of sources can
        // refresh.
        found->getModulatorChain().getHandler()->addListener (this);
        watchedContainers.emplace_back (found);
    }
}

GlobalModulator::~GlobalModulator()
{
    // A container may have been deleted in the meantime, so each reference is checked before the
    // listener is removed.
    for (auto& watched : watchedContainers)
        if (auto* alive = watched.get())
            alive->getModulatorChain().getHandler()->removeListener (this);

    disconnect();
}

void GlobalModulator::processorChanged (EventType event, Processor*)
{
    // An editor that lists the sources refreshes. A change of state leaves the list as it is, and may come from the audio thread.
    if (event != EventType::ProcessorStateChanged)
        modulator.sendOtherChangeMessage (Processor::childrenChangedSlot);
}

//==============================================================================
juce::String GlobalModulator::getItemEntryFor (const Processor* container, const Processor* source)
{
    // For example "Globals:LFO". A missing container or source gives an empty text, which
    // connectToGlobalModulator takes as nothing to connect.
    return container != nullptr && source != nullptr ? container->getId() + ":" + source->getId() : juce::String();
}

bool GlobalModulator::connectToGlobalModulator (const juce::String& itemEntry)
{
    // No connection was asked for, so this counts as success and leaves a present one in place.
    if (itemEntry.isEmpty())
        return true;

    // Only the first colon splits: "A:B:C" means source "B:C" in container "A".
    const auto containerId = itemEntry.upToFirstOccurrenceOf (":", false, false);
    const auto sourceId = itemEntry.fromFirstOccurrenceOf (":", false, false);

    GlobalModulatorContainer* foundContainer = nullptr;
    Modulator* foundSource = nullptr;

    // The last container of that id wins.
    for (auto* candidate : ProcessorIterator<GlobalModulatorContainer> (modulator.getMainController()->getMainSynthChain()))
    {
        if (candidate->getId() == containerId)
        {
            foundContainer = candidate;
            // Becomes null if the id isn't found or belongs to something other than a modulator;
            // the connection then stays incomplete and the result is false.
            foundSource = dynamic_cast<Modulator*> (ProcessorHelpers::findProcessorWithId (candidate, sourceId));
        }
    }

    if (foundContainer == nullptr)
        return isConnected();

    {
        // The audio thread reads the references, so they change only while it is kept out.
        const LockHelpers::ScopedTypeLock lock (modulator.getMainController(), LockHelpers::Type::AudioLock, modulator.isOnAir());
        container = foundContainer;
        source = foundSource;
    }

    // A null source, or one without tables, fails the cast and is skipped.
    if (auto* tables = dynamic_cast<LookupTableProcessor*> (foundSource))
        tables->addYValueConverter (sourceTableConverter, &modulator);

    return isConnected();
}

void GlobalModulator::disconnect()
{
    // Taken before the reference is cleared below, since the source's tables are still needed for
    // the delayed call.
    auto* tables = dynamic_cast<LookupTableProcessor*> (source.get());

    if (tables != nullptr && ! modulator.getMainController()->isShuttingDown())
    {
        // The source's tables go back to their own way of showing values once this module has gone.
        SafeAsyncCall::callWithDelay (*tables, [] (LookupTableProcessor& sourceTables) { sourceTables.updateYValueConverters(); }, 300);
    }

    const LockHelpers::ScopedTypeLock lock (modulator.getMainController(), LockHelpers::Type::AudioLock, modulator.isOnAir());
    container = nullptr;
    source = nullptr;
}

bool GlobalModulator::isConnected() const { return container != nullptr && source != nullptr; }

bool GlobalModulator::retryPendingConnection()
{
    // Returns true only when a waiting connection has been made just now. After a failure the text
    // stays, so the call can be repeated.
    if (pendingConnection.isEmpty() || ! connectToGlobalModulator (pendingConnection))
        return false;

    pendingConnection = {};
    return true;
}

//==============================================================================
float GlobalModulator::getGlobalAttribute (int index) const
{
    switch (index)
    {
        case UseTable: return useTable ? 1.0f : 0.0f;
        case Inverted: return inverted ? 1.0f : 0.0f;
        default: return -1.0f;
    }
}

void GlobalModulator::setGlobalAttribute (int index, float value)
{
    // A value of 0.3 switches the table on under the first rule but not under the second.
    // Inversion goes by the 0.5 threshold in both cases.
    if (index == UseTable)
        useTable = anyValueSwitchesTable ? value != 0.0f : value > 0.5f;
    else if (index == Inverted)
        inverted = value > 0.5f;
}

float GlobalModulator::shapeValue (float value) const
{
    // The cast is needed because shapeThroughTable takes a processor that isn't const.
    return shapeThroughTable (const_cast<GlobalModulator&> (*this), value, useTable, inverted);
}

void GlobalModulator::saveGlobalState (juce::ValueTree& tree) const
{
    tree.setProperty ("UseTable", (bool) useTable, nullptr);
    tree.setProperty ("Inverted", (bool) inverted, nullptr);

    // There may be no table to shape with, in which case the property is left out.
    if (auto* table = const_cast<GlobalModulator*> (this)->getShapeTable())
        tree.setProperty ("TableData", table->exportPoints(), nullptr);

    // A connection that still waits for its targets is kept, so that saving again doesn't lose it.
    tree.setProperty ("Connection", isConnected() ? getItemEntryFor (container.get(), source.get()) : pendingConnection, nullptr);
}

void GlobalModulator::restoreGlobalState (const juce::ValueTree& tree)
{
    // Passing exactly 1 or 0 gives the same result under either rule for the table switch.
    setGlobalAttribute (UseTable, tree.getProperty ("UseTable", false) ? 1.0f : 0.0f);
    setGlobalAttribute (Inverted, tree.getProperty ("Inverted", false) ? 1.0f : 0.0f);

    if (auto* table = getShapeTable(); table != nullptr && tree.hasProperty ("TableData"))
        table->restorePoints (tree["TableData"].toString());

    const auto connection = tree["Connection"].toString();
    // A tree without this property gives an empty text, which counts as connected and clears what
    // was pending. A failed attempt keeps the text for retryPendingConnection.
    pendingConnection = connectToGlobalModulator (connection) ? juce::String() : connection;
}
} // namespace vexa
