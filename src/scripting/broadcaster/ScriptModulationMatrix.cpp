/*
 * Routes the modulators of a global modulator container to modulation targets that a script
 * registers, and keeps the connections editable, undoable and storable. The constructor gathers
 * the sources once, while targets arrive later through the add methods and hold the connections
 * themselves. An edit goes straight to a method ending in Directly, or to restore, unless an undo
 * manager is set; then it is wrapped in a MatrixUndoAction that calls the same methods. After
 * connections change, updateActiveConnections decides which sources and targets run. The restoring
 * flag silences events and that update while a whole state is loaded.
 */
#include "scripting/broadcaster/ScriptModulationMatrix.h"

#include "base/files/Decoding.h"
#include "base/valuetree/Conversions.h"
#include "compression/zstd/ZCompressor.h"
#include "core/controller/MainController.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/services/presets/UserPresetHandler.h"
#include "modules/modulators/GlobalModulatorContainer.h"
#include "scripting/broadcaster/ModulatorTargetData.h"
#include "scripting/broadcaster/ParameterTargetData.h"
#include "scripting/objects/GlobalCableValueReceiver.h"
#include "scripting/content/ScriptComponent.h"
#include "scripting/language/values/ScriptValues.h"

namespace vexa::ScriptingObjects
{
// The enumerator's number is the index into the list, so the list must keep the order of
// ConnectionEvent. juce::StringArray gives an empty string for an index outside it.
juce::String ScriptModulationMatrix::getEventName (ConnectionEvent event)
{
    static const juce::StringArray names { "Add", "Delete", "Update", "Intensity", "ValueMode", "Rebuild" };
    return names[(int) event];
}

// Indexed by the enumerator's number like getEventName. The first four names must stay in step
// with the list in getValueMode, or a mode written as text would come back as another one.
juce::String ScriptModulationMatrix::getValueModeName (ValueMode mode)
{
    static const juce::StringArray names { "Default", "Scale", "Unipolar", "Bipolar", "Undefined" };
    return names[(int) mode];
}

// The position in the list becomes the mode: "Unipolar" is at 2, so it gives the enumerator with
// the value 2. The search is case-sensitive, and a text that isn't listed, "Undefined" among them,
// gives ValueMode::Undefined.
ScriptModulationMatrix::ValueMode ScriptModulationMatrix::getValueMode (const juce::String& name)
{
    static const juce::StringArray names { "Default", "Scale", "Unipolar", "Bipolar" };
    const auto index = names.indexOf (name);
    return index == -1 ? ValueMode::Undefined : (ValueMode) index;
}

float ScriptModulationMatrix::readIntensity (const juce::var& connectionData)
{
    auto intensity = connectionData["Intensity"];

    if (intensity.getDynamicObject() != nullptr)
        intensity = intensity.getProperty ("Value", 0.0);

    return toIntensity (isNumber (intensity) ? (float) (double) intensity : 0.0f);
}

// std::isnormal is false for NaN, the infinities, subnormal numbers and zero, and all of these
// become 0. Other values pass unchanged, negative ones too: -0.5 stays -0.5. There is no clamping
// to a range.
float ScriptModulationMatrix::toIntensity (float value) noexcept { return std::isnormal (value) ? value : 0.0f; }

//==============================================================================
/** One undoable edit. It holds the matrix weakly, and does nothing once the matrix has gone. */
class ScriptModulationMatrix::MatrixUndoAction final : public juce::UndoableAction
{
public:
    // The type fixes what the two values hold. clearAll and connectionData keep the whole matrix
    // as Base64 text in the old value; remove keeps the lost connection's data there; intensity
    // and valueMode keep one value on each side; add needs neither.
    enum class Type
    {
        clearAll = 0,
        add,
        remove,
        intensity,
        valueMode,
        connectionData
    };

    MatrixUndoAction (ScriptModulationMatrix& owner, Type actionType, juce::var before, juce::var after, juce::String sourceId,
                      juce::String targetId)
        : matrix (&owner),
          type (actionType),
          oldValue (std::move (before)),
          newValue (std::move (after)),
          source (std::move (sourceId)),
          target (std::move (targetId))
    {
    }

    bool perform() override { return apply (false); }
    bool undo() override { return apply (true); }

private:
    // Must call only the direct methods and restore. The public edit methods would hand a new
    // action to the undo manager, which refuses one while it is undoing or redoing. The result
    // matters too: juce::UndoManager discards an action whose perform returns false, and clears
    // its history when an undo fails.
    bool apply (bool isUndo)
    {
        auto* m = matrix.get();

        if (m == nullptr)
            return false;

        switch (type)
        {
            case Type::clearAll: isUndo ? m->restore (readBase64 (oldValue)) : m->clearAllDirectly(); return true;
            // One call serves both directions: doing it connects, and undoing it disconnects the
            // same pair.
            case Type::add: return m->connectDirectly (source, target, ! isUndo);
            case Type::remove:
            {
                // Undoing a removal brings the connection back as it was, not with the defaults.
                const auto done = m->connectDirectly (source, target, isUndo);

                // The old value is void if connect found no data for the pair, and the connection
                // then keeps what the target gave it on connecting.
                if (done && isUndo && oldValue.getDynamicObject() != nullptr)
                    m->updateConnectionDataDirectly ({ oldValue });

                return done;
            }
            case Type::intensity: return m->updateIntensityDirectly (source, target, (float) (isUndo ? oldValue : newValue));
            // A missing old value turns into an empty text here, which getValueMode reads as
            // Undefined.
            case Type::valueMode: return m->updateValueModeDirectly (source, target, (isUndo ? oldValue : newValue).toString());
            case Type::connectionData:
                // What is loaded is the connection data of an update, or the whole matrix as Base64 text.
                if (isUndo)
                    m->restore (readBase64 (oldValue));
                else if (newValue.isString())
                    m->restore (readBase64 (newValue));
                else if (auto* list = newValue.getArray())
                    m->updateConnectionDataDirectly (*list);

                return true;
        }

        return false;
    }

    // The undo manager belongs to the controller and can outlive the matrix, so apply checks this
    // reference before each use.
    juce::WeakReference<ScriptModulationMatrix> matrix;
    const Type type;
    const juce::var oldValue, newValue;
    const juce::String source, target;
};

//==============================================================================
ScriptModulationMatrix::ScriptModulationMatrix (ScriptHost* owner, MainController& mc, const juce::String& containerId)
    : ConstScriptingObject (owner), controller (mc)
{
    // The cast leaves null if no processor has this id or if it is of another type. No sources are
    // then gathered, and connectDirectly turns down every connection.
    container = dynamic_cast<GlobalModulatorContainer*> (ProcessorHelpers::findProcessorWithId (mc.getMainSynthChain(), containerId));

    addConstant ("Gain", 1);
    addConstant ("Pitch", 2);
    addConstant ("Frequency", 0);

    // These constants hold their own names as text, so a script can compare them with the event
    // names its callback receives and pass the mode names to updateValueMode.
    for (const auto* name : { "Scale", "Intensity", "Bipolar", "Unipolar", "Add", "Delete", "Update", "Rebuild" })
        addConstant (name, name);

    addMethods();

    if (auto* c = getContainer())
    {
        // The values reach the parameter targets through a global cable of each source; modulator targets read the
        // container themselves.
        auto& chain = c->getModulatorChain();
        auto manager = nodalis::routing::GlobalRoutingManager::obtainShared (&mc);

        for (int i = 0; i < chain.getHandler()->getNumProcessors(); ++i)
        {
            if (auto* modulator = chain.getHandler()->getProcessor (i))
            {
                auto slot = manager->findOrAddSlot (modulator->getId(), nodalis::routing::GlobalRoutingManager::SlotBase::SlotType::Cable);
                // The cast gives null if the slot isn't a cable, which is why
                // updateActiveConnections tests the cable before using it.
                nodalis::routing::GlobalRoutingManager::Cable::Ptr cable (dynamic_cast<nodalis::routing::GlobalRoutingManager::Cable*> (slot.get()));
                juce::var receiver (new GlobalCableValueReceiver (cable));
                c->setModulatorCallback (dynamic_cast<Modulator*> (modulator), receiver, true);
                // The receiver is kept because the destructor must hand the same object back to
                // unregister it. The id is kept beside the modulator so that the source still has
                // a name once its modulator is gone.
                sources.push_back ({ modulator, modulator->getId(), cable, receiver });
            }
        }
    }

    eventBroadcaster.addListener (
        *this,
        [] (ScriptModulationMatrix& self, const juce::String& source, const juce::String& target, int event)
        {
            if (! self.connectionCallback)
                return;

            // The order and number of these arguments are what the script function sees, and must
            // agree with the three that setConnectionCallback declares.
            const juce::var arguments[] { source, target, getEventName ((ConnectionEvent) event) };
            self.connectionCallback.callWithArgs (arguments, 3);
        },
        false);

    // Comes after the sources are gathered, since a restore passes over connections whose source
    // isn't in the list.
    controller.getUserPresetHandler().addStateManager (this);
}

// Undoes the constructor's registrations. Leaving the preset handler comes first, so it no longer
// knows the matrix while that is taken apart. The targets were built with a reference to the
// matrix, so they are destroyed while its members still exist.
ScriptModulationMatrix::~ScriptModulationMatrix()
{
    controller.getUserPresetHandler().removeStateManager (this);
    eventBroadcaster.removeAllListeners();
    targets.clear();

    if (auto* c = getContainer())
        for (const auto& source : sources)
            c->setModulatorCallback (dynamic_cast<Modulator*> (source.modulator.get()), source.receiver, false);
}

GlobalModulatorContainer* ScriptModulationMatrix::getContainer() const { return dynamic_cast<GlobalModulatorContainer*> (container.get()); }

// Compares with the modulator's present id, not the stored one, so a renamed modulator is found by
// its new name only. A source whose modulator has gone is skipped, and -1 means there is no match.
int ScriptModulationMatrix::getSourceIndex (const juce::String& sourceId) const
{
    for (size_t i = 0; i < sources.size(); ++i)
        if (sources[i].modulator != nullptr && sources[i].modulator->getId() == sourceId)
            return (int) i;

    return -1;
}

Modulator* ScriptModulationMatrix::getSourceModulator (const juce::String& sourceId) const
{
    const auto index = getSourceIndex (sourceId);
    return index == -1 ? nullptr : dynamic_cast<Modulator*> (sources[(size_t) index].modulator.get());
}

// During a restore the single events go out with dontSendNotification, the Rebuild of
// clearAllDirectly included; restore itself sends one Rebuild at its end. Without a script
// callback nothing is sent at all.
void ScriptModulationMatrix::sendConnectionEvent (const juce::String& source, const juce::String& target, ConnectionEvent event)
{
    if (! connectionCallback)
        return;

    eventBroadcaster.sendMessage (restoring ? juce::dontSendNotification : juce::sendNotificationAsync, source, target, (int) event);
}

// The caller must have checked that undoManager isn't null. The manager takes ownership of the
// action and runs its perform at once, so the returned value tells whether the edit itself worked.
bool ScriptModulationMatrix::perform (std::unique_ptr<juce::UndoableAction> action)
{
    // Each edit is a step of its own: else one undo would take back every edit since a transaction was last begun.
    undoManager->beginNewTransaction();
    return undoManager->perform (action.release());
}

//==============================================================================
void ScriptModulationMatrix::addModulatorTarget (const juce::var& targetData)
{
    auto target = std::make_unique<ModulatorTargetData> (*this);
    target->initFromJson (targetData);
    targets.push_back (std::move (target));
    // The target is in the list by now, so this call can start or stop it along with the others.
    updateActiveConnections();
}

// Both kinds of target share one list, so a lookup by id or component finds the one added first,
// whichever kind it is.
void ScriptModulationMatrix::addParameterTarget (const juce::var& targetData)
{
    auto target = std::make_unique<ParameterTargetData> (*this);
    target->initFromJson (targetData);
    targets.push_back (std::move (target));
    updateActiveConnections();
}

// Anything but an array of exactly three elements is ignored and leaves the counts as they were.
// Negative counts become 0: [4, -1, 2] is stored as 4, 0, 2.
void ScriptModulationMatrix::setNumModulationSlots (const juce::var& numSlotArray)
{
    if (! numSlotArray.isArray() || numSlotArray.size() != 3)
        return;

    for (int i = 0; i < 3; ++i)
        slotCounts[(size_t) i] = juce::jmax (0, (int) numSlotArray[i]);
}

// Changes the connection without an undo step. The source must be known; then the targets with the
// id are tried in turn until one accepts, so one that refuses doesn't end the search. False means
// that nothing accepted the change.
bool ScriptModulationMatrix::connectDirectly (const juce::String& sourceId, const juce::String& targetId, bool add)
{
    if (getSourceIndex (sourceId) != -1)
    {
        for (const auto& target : targets)
        {
            if (target->id == targetId && target->connect (sourceId, add))
            {
                target->repaintComponent();
                updateActiveConnections();
                return true;
            }
        }
    }

    updateActiveConnections();
    return false;
}

bool ScriptModulationMatrix::connect (const juce::String& sourceId, const juce::String& targetId, bool addConnection)
{
    if (undoManager == nullptr)
        return connectDirectly (sourceId, targetId, addConnection);

    using Type = MatrixUndoAction::Type;
    juce::var removed;

    // The data must be read before the action runs, as the removal takes it away. The result is an
    // array even when there are no connections, so the loop below can dereference it.
    const auto current = getConnectionData ({});

    if (! addConnection)
        for (const auto& connection : *current.getArray())
            if (connection["Source"].toString() == sourceId && connection["Target"].toString() == targetId)
                removed = connection;

    // For a removal, say of a connection with the intensity 0.4, the action carries that
    // connection's data: performing it disconnects the pair, and undoing it connects the pair
    // again and then writes the 0.4 back.
    return perform (
        std::make_unique<MatrixUndoAction> (*this, addConnection ? Type::add : Type::remove, removed, juce::var(), sourceId, targetId));
}

bool ScriptModulationMatrix::updateIntensityDirectly (const juce::String& sourceId, const juce::String& targetId, float intensity)
{
    // What is not a number would reach the parameter or the slot's modulator, and with it the audio.
    intensity = toIntensity (intensity);
    const auto done = anyTargetWithId (targetId, [&] (TargetDataBase& target) { return target.updateIntensity (sourceId, intensity); });

    if (done)
        sendConnectionEvent (sourceId, targetId, ConnectionEvent::Intensity);

    return done;
}

bool ScriptModulationMatrix::updateIntensity (const juce::String& sourceId, const juce::String& targetId, float intensity)
{
    if (undoManager == nullptr)
        return updateIntensityDirectly (sourceId, targetId, intensity);

    // Without a matching target the slider data is undefined, and the old value falls back to 0.
    // The new value is stored as given, since updateIntensityDirectly filters it whenever the
    // action runs.
    const auto old = getIntensitySliderData (sourceId, targetId).getProperty ("Value", 0.0);
    return perform (std::make_unique<MatrixUndoAction> (*this, MatrixUndoAction::Type::intensity, old, intensity, sourceId, targetId));
}

bool ScriptModulationMatrix::updateValueModeDirectly (const juce::String& sourceId, const juce::String& targetId, const juce::String& name)
{
    // A name that isn't known isn't turned away here: it reaches the target as
    // ValueMode::Undefined, and the target's answer decides whether an event follows.
    const auto mode = getValueMode (name);
    const auto done = anyTargetWithId (targetId, [&] (TargetDataBase& target) { return target.updateValueMode (sourceId, mode); });

    if (done)
        sendConnectionEvent (sourceId, targetId, ConnectionEvent::ValueMode);

    return done;
}

bool ScriptModulationMatrix::updateValueMode (const juce::String& sourceId, const juce::String& targetId, const juce::String& mode)
{
    if (undoManager == nullptr)
        return updateValueModeDirectly (sourceId, targetId, mode);

    const auto old = getValueModeData (sourceId, targetId).getProperty ("Value", juce::var());
    return perform (std::make_unique<MatrixUndoAction> (*this, MatrixUndoAction::Type::valueMode, old, mode, sourceId, targetId));
}

// Applies each entry to every target with its id, without an undo step. The event is sent per
// matching target, so two targets sharing an id give two Update events for one entry.
void ScriptModulationMatrix::updateConnectionDataDirectly (const juce::Array<juce::var>& connections)
{
    for (const auto& connection : connections)
    {
        const auto targetId = connection["Target"].toString();

        for (const auto& target : targets)
        {
            if (target->id == targetId)
            {
                target->updateConnectionData (connection);
                sendConnectionEvent (connection["Source"].toString(), targetId, ConnectionEvent::Update);
            }
        }
    }
}

void ScriptModulationMatrix::updateConnectionData (const juce::var& connectionList)
{
    // A single connection object is wrapped in a list, so a script can pass either one connection
    // or an array of them.
    const auto list = connectionList.isArray() ? *connectionList.getArray() : juce::Array<juce::var> { connectionList };

    if (undoManager == nullptr)
        return updateConnectionDataDirectly (list);

    // A list can touch many connections, so the undo side is a snapshot of the whole matrix, taken
    // before the change, while a redo applies the list again.
    perform (std::make_unique<MatrixUndoAction> (*this, MatrixUndoAction::Type::connectionData, toBase64(), list, juce::String(),
                                                 juce::String()));
}

void ScriptModulationMatrix::clearAllDirectly()
{
    for (const auto& target : targets)
        target->clear();

    // Within a restore this returns at once and the event below is silenced, since restore does
    // both itself after the connections are back.
    updateActiveConnections();
    sendConnectionEvent ({}, {}, ConnectionEvent::Rebuild);
}

void ScriptModulationMatrix::clearAllConnections()
{
    if (undoManager == nullptr)
        return clearAllDirectly();

    perform (std::make_unique<MatrixUndoAction> (*this, MatrixUndoAction::Type::clearAll, toBase64(), juce::var(), juce::String(),
                                                 juce::String()));
}

void ScriptModulationMatrix::setUseUndoManager (bool shouldUseUndoManager)
{
    // A null pointer is what makes the edit methods skip the undo step. Switching it off leaves
    // earlier actions in the manager, and they still work because they call the direct methods.
    undoManager = shouldUseUndoManager ? controller.getControlUndoManager() : nullptr;
}

//==============================================================================
double ScriptModulationMatrix::getModValue (const juce::var& component) const
{
    // A script may pass the component itself or its name; both end up as the name that the targets
    // are compared with.
    auto* scriptComponent = objectAs<ScriptComponent> (component);
    const auto name = scriptComponent != nullptr ? scriptComponent->getName().toString() : component.toString();

    for (const auto& target : targets)
        if (target->componentId == name)
            return target->getDisplayValue();

    // The result for a component that isn't tied to a target.
    return 1.0;
}

juce::var ScriptModulationMatrix::getConnectionData (const juce::String& componentId) const
{
    juce::Array<juce::var> list;

    // An empty component id selects every target, which connect and exportAsValueTree use to read
    // the whole matrix. The result is one flat list, in the order the targets were added.
    for (const auto& target : targets)
        if (componentId.isEmpty() || target->componentId == componentId)
            list.addArray (target->getConnectionData());

    return list;
}

juce::var ScriptModulationMatrix::getSourceList() const
{
    juce::Array<juce::var> list;

    // A source whose modulator has gone stays in the list under the id it had at construction, so
    // positions don't shift.
    for (const auto& source : sources)
        list.add (source.modulator != nullptr ? source.modulator->getId() : source.id);

    return list;
}

juce::var ScriptModulationMatrix::getTargetList() const
{
    juce::Array<juce::var> list;

    for (const auto& target : targets)
        list.add (target->id);

    return list;
}

juce::var ScriptModulationMatrix::getIntensitySliderData (const juce::String& sourceId, const juce::String& targetId) const
{
    for (const auto& target : targets)
        if (target->id == targetId)
            return target->getIntensitySliderData (sourceId);

    // Undefined has no properties, so getProperty on it gives the caller's default.
    // updateIntensity relies on this when the target doesn't exist; getValueModeData and
    // updateValueMode work the same way.
    return juce::var::undefined();
}

juce::var ScriptModulationMatrix::getValueModeData (const juce::String& sourceId, const juce::String& targetId) const
{
    for (const auto& target : targets)
        if (target->id == targetId)
            return target->getValueModeData (sourceId);

    return juce::var::undefined();
}

// The reverse of getComponentId. Both take the first match and give an empty string if there is
// none, so several targets on one component report only the first one's id.
juce::String ScriptModulationMatrix::getTargetId (const juce::String& componentId) const
{
    for (const auto& target : targets)
        if (target->componentId == componentId)
            return target->id;

    return {};
}

juce::String ScriptModulationMatrix::getComponentId (const juce::String& targetId) const
{
    for (const auto& target : targets)
        if (target->id == targetId)
            return target->componentId;

    return {};
}

// Asks only the first target with the id and changes nothing. An unknown target gives false.
bool ScriptModulationMatrix::canConnect (const juce::String& sourceId, const juce::String& targetId) const
{
    for (const auto& target : targets)
        if (target->id == targetId)
            return target->canConnect (sourceId);

    return false;
}

void ScriptModulationMatrix::setConnectionCallback (const juce::var& updateFunction)
{
    // A value that can't be called leaves the earlier callback in place, so passing one doesn't
    // clear it.
    if (! isCallableObject (updateFunction))
        return;

    connectionCallback = WeakCallbackHolder (getScriptHost(), this, updateFunction, 3);
    // The holder is weak by its nature, so a function written inline in the call, which the script
    // keeps nowhere else, needs this to stay alive.
    connectionCallback.holdCallableStrongly();
    connectionCallback.setHighPriority();
}

void ScriptModulationMatrix::setEditCallback (const juce::var& editFunction)
{
    if (! isCallableObject (editFunction))
        return;

    editCallback = WeakCallbackHolder (getScriptHost(), this, editFunction, 1);
    editCallback.holdCallableStrongly();
}

//==============================================================================
juce::ValueTree ScriptModulationMatrix::exportAsValueTree() const
{
    // The root type must stay the one that readBase64 checks, or texts written by toBase64 would
    // be rejected on loading.
    return ValueTreeConversions::valueTreeFromDynamicObject (getConnectionData ({}), "ModulationMatrix", "Connection");
}

void ScriptModulationMatrix::restoreFromValueTree (const juce::ValueTree& state) { restore (state); }

// Replaces all connections with those of the state, so a state without any leaves the matrix
// empty. The public ways in are the preset handler, fromBase64 and the undo actions.
void ScriptModulationMatrix::restore (const juce::ValueTree& state)
{
    const auto connections = ValueTreeConversions::objectArrayFromTreeChildren (state);
    // The earlier value is kept rather than assumed false, so a restore inside another leaves the
    // flag set and the final event and update to the outer one.
    const auto wasRestoring = std::exchange (restoring, true);

    clearAllDirectly();

    if (auto* list = connections.getArray())
    {
        for (const auto& connection : *list)
        {
            const auto targetId = connection["Target"].toString();
            const auto sourceId = connection["Source"].toString();

            // A stored source that the container no longer has is passed over.
            if (getSourceIndex (sourceId) == -1)
                continue;

            for (const auto& target : targets)
            {
                if (target->id == targetId)
                {
                    // The connection has to exist before its stored intensity and mode can be
                    // written to it, so the order of these two calls matters.
                    target->connect (sourceId, true);
                    target->updateConnectionData (connection);
                }
            }
        }
    }

    // Must come before the event and the update below: both look at this flag, and while it is set
    // the event is silenced and updateActiveConnections returns at once.
    restoring = wasRestoring;

    if (! wasRestoring)
    {
        sendConnectionEvent ({}, {}, ConnectionEvent::Rebuild);
        updateActiveConnections();
    }
}

juce::String ScriptModulationMatrix::toBase64() const
{
    juce::MemoryBlock block;
    zstd::ZCompressor<>().compressValueTreeToMemoryBlock (exportAsValueTree(), block);
    // juce::MemoryBlock writes its own format, with the byte count in front, rather than standard
    // Base64, so the text must be read by a matching decoder.
    return block.toBase64Encoding();
}

juce::ValueTree ScriptModulationMatrix::readBase64 (const juce::String& text)
{
    const auto block = decodeBase64 (text);
    juce::ValueTree state;

    // The tests run in this order because each needs the one before: only a decoded block can be
    // expanded, and only an expanded tree has a type. A failure at any point gives an invalid
    // tree.
    if (! block.has_value() || zstd::ZCompressor<>().expandToValueTree (*block, state).failed() || ! state.hasType ("ModulationMatrix"))
        return {};

    return state;
}

void ScriptModulationMatrix::fromBase64 (const juce::String& text)
{
    // A text that doesn't decode or expand, or holds another object's state, leaves the connections as they are: a
    // mistyped text would else take every connection away.
    const auto state = readBase64 (text);

    if (! state.isValid())
        return reportSoftError ("Can't restore the modulation matrix from this text");

    if (undoManager == nullptr)
        return restore (state);

    // The new value is the text itself, and by its being a string the action tells a whole matrix
    // from the list that updateConnectionData stores.
    perform (std::make_unique<MatrixUndoAction> (*this, MatrixUndoAction::Type::connectionData, toBase64(), text, juce::String(),
                                                 juce::String()));
}

// Brings the running state in line with the connections. With the sources A and B, the targets T1
// and T2 and only A connected to T2, A is enabled, B is bypassed, T1 is stopped and T2 is started.
void ScriptModulationMatrix::updateActiveConnections()
{
    if (restoring)
        return;

    // Holds one flag per target at the same index, so the list of targets must not change before
    // the last loop has run.
    std::vector<bool> used (targets.size(), false);

    for (const auto& source : sources)
    {
        auto connected = false;
        const auto id = source.modulator != nullptr ? source.modulator->getId() : source.id;

        // The loop doesn't stop at the first match: one source can feed several targets, and each
        // of them needs its flag set.
        for (size_t i = 0; i < targets.size(); ++i)
        {
            if (targets[i]->checkActiveConnections (id))
            {
                connected = true;
                used[i] = true;
            }
        }

        if (auto* modulator = source.modulator.get())
            modulator->setBypassed (! connected, juce::sendNotificationAsync);

        if (source.cable != nullptr)
            source.cable->cleanup();
    }

    // Has to wait until all sources have been checked, since any of them may be the one that uses
    // a target.
    for (size_t i = 0; i < targets.size(); ++i)
        targets[i]->startOrStop (used[i]);
}

//==============================================================================
void ScriptModulationMatrix::addMethods()
{
    using Self = ScriptModulationMatrix;

    // The text is the name that scripts call, so changing it breaks existing scripts, while the
    // C++ method can be renamed freely. The direct methods and restore are left out, which keeps
    // script edits on the path that respects the undo setting.
    addMethod<&Self::addModulatorTarget> ("addModulatorTarget");
    addMethod<&Self::addParameterTarget> ("addParameterTarget");
    addMethod<&Self::setNumModulationSlots> ("setNumModulationSlots");
    addMethod<&Self::connect> ("connect");
    addMethod<&Self::getModValue> ("getModValue");
    addMethod<&Self::getConnectionData> ("getConnectionData");
    addMethod<&Self::fromBase64> ("fromBase64");
    addMethod<&Self::toBase64> ("toBase64");
    addMethod<&Self::setConnectionCallback> ("setConnectionCallback");
    addMethod<&Self::updateConnectionData> ("updateConnectionData");
    addMethod<&Self::setEditCallback> ("setEditCallback");
    addMethod<&Self::getSourceList> ("getSourceList");
    addMethod<&Self::getTargetList> ("getTargetList");
    addMethod<&Self::getIntensitySliderData> ("getIntensitySliderData");
    addMethod<&Self::updateIntensity> ("updateIntensity");
    addMethod<&Self::getValueModeData> ("getValueModeData");
    addMethod<&Self::updateValueMode> ("updateValueMode");
    addMethod<&Self::getTargetId> ("getTargetId");
    addMethod<&Self::getComponentId> ("getComponentId");
    addMethod<&Self::canConnect> ("canConnect");
    addMethod<&Self::clearAllConnections> ("clearAllConnections");
    addMethod<&Self::setUseUndoManager> ("setUseUndoManager");
}
} // namespace vexa::ScriptingObjects
