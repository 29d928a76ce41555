/*
 * Turns changes in modules into lists of values sent through a script broadcaster: parameters,
 * routing matrices, EQ events, processing specifications and complex data. Each attach function
 * checks the argument count, resolves IDs to modules, reports what doesn't fit, and hands a new
 * source to addSource(). Listeners register while the source is being built and deregister in
 * their destructors, so a source's lifetime is the time it listens. Broadcasters and modules are
 * held weakly, and callbacks check them before use. Besides sending changes, most of these sources
 * can list their present state, by index for the initial calls or one after another for a replay.
 */
#include "scripting/broadcaster/BroadcasterItems.h"

#include "core/controller/MainController.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/RoutableProcessor.h"
#include "core/processors/modulators/Modulator.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "data/ExternalDataHolder.h"
#include "modules/effects/CurveEq.h"
#include "scripting/language/values/ScriptValues.h"
#include "scripting/objects/SynthReferences.h"

namespace vexa::ScriptingObjects
{
namespace
{
// A broadcaster without a controller gives the same nullptr as an ID that isn't found, so callers
// need just one check.
Processor* findModule (ScriptBroadcaster& broadcaster, const juce::String& id)
{
    auto* controller = broadcaster.getMainController();
    return controller != nullptr ? ProcessorHelpers::findProcessorWithId (controller->getMainSynthChain(), id) : nullptr;
}

// Lets scripts pass one value or an array: a lone "Gain" becomes a list with that one entry, an
// array is returned as it is, and an undefined value becomes an empty list, so that loops over it
// do nothing.
juce::Array<juce::var> toList (const juce::var& value)
{
    if (auto* array = value.getArray())
        return *array;

    return isDefined (value) ? juce::Array<juce::var> { value } : juce::Array<juce::var>();
}

/** Each id that names no module is reported and left out. */
juce::Array<Processor*> findModules (ScriptBroadcaster& broadcaster, const juce::var& moduleIds, const juce::String& missingText)
{
    juce::Array<Processor*> modules;

    for (const auto& id : toList (moduleIds))
    {
        if (auto* module = findModule (broadcaster, id.toString()))
            modules.add (module);
        else
            broadcaster.reportSoftError (missingText.isEmpty() ? "Can't find module with ID " + id.toString()
                                                               : id.toString() + missingText);
    }

    return modules;
}

/** For sources with one list for each of their entries, which answer getList(). */
template <typename Entries>
ScriptBroadcaster::Values getListAt (const Entries& entries, int index)
{
    // An index outside the entries, negative ones included, answers an empty list instead of
    // reading past the end.
    return juce::isPositiveAndBelow (index, (int) entries.size()) ? entries[(size_t) index]->getList() : ScriptBroadcaster::Values();
}

// Stops at the first list the target fails on and returns that failure, so later entries aren't
// sent. Without entries the result is ok.
template <typename Entries>
juce::Result replayLists (const Entries& entries, ScriptBroadcaster::TargetBase& target)
{
    for (const auto& entry : entries)
        if (auto result = target.callSync (entry->getList()); result.failed())
            return result;

    return juce::Result::ok();
}

/** A text thrown while sending doesn't reach the module that told the source. */
void sendSafely (ScriptBroadcaster* broadcaster, const juce::Array<juce::var>& values)
{
    // The sources pass a weakly held broadcaster, which may be gone by the time a module calls
    // back.
    if (broadcaster == nullptr)
        return;

    try
    {
        broadcaster->sendMessageInternal (values, false);
    }
    catch (const juce::String&)
    {
    }
}
} // namespace

//==============================================================================
using ModuleParameterListener = ScriptBroadcaster::ModuleParameterListener;

// Both the sent changes and getSpecialList() take the name from here, so a target sees the same
// text for an initial value as for a later change.
juce::String ModuleParameterListener::getSpecialName (Special special)
{
    switch (special)
    {
        case Special::bypassed: return "Bypassed";
        case Special::enabled: return "Enabled";
        case Special::intensity: return "Intensity";
        case Special::none: break;
    }

    return {};
}

// The size of lastValues comes from the member parameterIndexes, as the argument has been moved
// from by then. Members are initialised in the order the class declares them, so parameterIndexes
// has to stay declared before lastValues.
ModuleParameterListener::ProcessorListener::ProcessorListener (ScriptBroadcaster& owner, Processor& processor, juce::Array<int> indexes,
                                                               Special specialParameter, bool idsAreNumbers)
    : broadcaster (&owner),
      module (&processor),
      moduleId (processor.getId()),
      parameterIndexes (std::move (indexes)),
      lastValues ((size_t) parameterIndexes.size()),
      special (specialParameter),
      attributeListener (
          [this] (dispatch::library::Processor*, int index)
          {
              // The call arrives asynchronously, so the module may have been deleted since the
              // change. The position found here is shared by parameterIndexes, lastValues and
              // parameterIds.
              auto* live = module.get();
              const auto position = parameterIndexes.indexOf (index);

              if (live == nullptr || position == -1)
                  return;

              // Reads the value as it is now, not as it was when the change was posted.
              const auto value = live->getAttribute (index);

              // exchange() stores the new value and hands back the former one in a single step.
              // With 0.5 stored, another 0.5 sends nothing, while 0.7 is stored and sent.
              if (lastValues[(size_t) position].exchange (value) != value)
                  send (parameterIds[position], value);
          }),
      bypassListener (
          [this] (dispatch::library::Processor*, bool bypassed)
          {
              // Both special names are served by the same bypass event: a module that becomes
              // bypassed sends 1.0 as "Bypassed" but 0.0 as "Enabled".
              const auto sent = special == Special::enabled ? ! bypassed : bypassed;
              send (getSpecialName (special), sent ? 1.0 : 0.0);
          })
{
    for (int i = 0; i < parameterIndexes.size(); ++i)
    {
        const auto index = parameterIndexes[i];
        // Starting from the present value means that a callback without a real change sends
        // nothing, even the first one.
        lastValues[(size_t) i] = processor.getAttribute (index);
        // The flag covers the whole attach call: if one parameter was given as a number, those
        // given by name are sent as numbers too.
        parameterIds.add (idsAreNumbers ? juce::var (index) : juce::var (processor.getIdentifierForParameterIndex (index).toString()));
    }

    // Registration comes after the loop because the attribute callback reads lastValues and
    // parameterIds, which have to be filled by then.
    const std::vector<int> slots (parameterIndexes.begin(), parameterIndexes.end());
    attributeListener.setAttributes (processor.getDispatcher(), slots, dispatch::DispatchType::asyncHiPriority);

    if (special == Special::bypassed || special == Special::enabled)
        bypassListener.listenTo (processor.getDispatcher(), dispatch::DispatchType::asyncHiPriority);

    // Not at once: the source's initial lists give every target the intensity as the source is attached, and after that
    // the source sends what changes.
    if (auto* modulator = dynamic_cast<Modulator*> (&processor); modulator != nullptr && special == Special::intensity)
        modulator->intensityBroadcaster.addListener (
            *this, [] (ProcessorListener& self, float intensity) { self.send ("Intensity", intensity); }, false);
}

ModuleParameterListener::ProcessorListener::~ProcessorListener()
{
    // The callbacks capture this, so they are disconnected before the members they read are
    // destroyed.
    attributeListener.disconnectAll();
    bypassListener.disconnectAll();

    // The same condition as in the constructor, so only a listener that was added is removed. If
    // the module is gone, the cast of a null pointer gives null and there is nothing to remove
    // from.
    if (auto* modulator = dynamic_cast<Modulator*> (module.get()); modulator != nullptr && special == Special::intensity)
        modulator->intensityBroadcaster.removeListener (this);
}

// The order of the three values is the order of the broadcaster's arguments: processorId,
// parameterId, value. The lists below keep to it.
void ModuleParameterListener::ProcessorListener::send (const juce::var& parameter, double value) const
{
    sendSafely (broadcaster.get(), { moduleId, parameter, value });
}

// Reads the present state instead of a stored one. If the module is gone the value stays 0.0, for
// "Enabled" as well as for "Bypassed".
ScriptBroadcaster::Values ModuleParameterListener::ProcessorListener::getSpecialList() const
{
    auto* live = module.get();
    auto value = 0.0;

    if (live != nullptr && special == Special::intensity)
        if (auto* modulator = dynamic_cast<Modulator*> (live))
            value = modulator->getIntensity();

    if (live != nullptr && special == Special::bypassed)
        value = live->isBypassed() ? 1.0 : 0.0;

    if (live != nullptr && special == Special::enabled)
        value = live->isBypassed() ? 0.0 : 1.0;

    return { moduleId, getSpecialName (special), value };
}

// The special parameter, if there is one, is list 0 and moves the others up by one. With
// "Bypassed" and two parameters, position 0 is the bypass state, and position 2 is lowered to 1
// and reads parameterIndexes[1]. Without a special parameter the position isn't lowered. Callers
// keep it below getNumLists().
ScriptBroadcaster::Values ModuleParameterListener::ProcessorListener::getList (int position, bool asSent) const
{
    if (special != Special::none && position-- == 0)
        return getSpecialList();

    auto* live = module.get();
    const auto index = parameterIndexes[position];
    const auto value = live != nullptr ? (double) live->getAttribute (index) : 0.0;
    // With asSent the list carries the ID that changes are sent with, which may be a number.
    // Otherwise it carries the parameter's name, or the stored ID once the module is gone.
    const auto name = live != nullptr ? juce::var (live->getIdentifierForParameterIndex (index).toString()) : parameterIds[position];
    return { moduleId, asSent ? parameterIds[position] : name, value };
}

// Starts without listeners: attachToModuleParameter() fills them in before it hands the source on.
ModuleParameterListener::ModuleParameterListener (const juce::var& data) : ListenerBase (ItemMetadata::fromVar (data, false)) {}

// Only the indexed parameters appear in parameterIds. A special one, such as "Intensity", is kept
// apart and isn't listed.
juce::Array<juce::var> ModuleParameterListener::createChildArray() const
{
    juce::Array<juce::var> children;

    for (const auto& listener : listeners)
    {
        auto* child = new PlainObject();
        child->setProperty ("processorId", listener->moduleId);
        child->setProperty ("parameterIds", listener->parameterIds);
        children.add (child);
    }

    return children;
}

// Modules may differ in their number of lists, as each keeps just the parameters it has, so the
// counts are added up rather than multiplied.
int ModuleParameterListener::getInitialCallCount() const
{
    auto count = 0;

    for (const auto& listener : listeners)
        count += listener->getNumLists();

    return count;
}

// Treats the lists of all modules as one row. With three lists for each module, index 4 skips the
// first module, becomes 1 and picks the second list of the second module. An index past the end
// answers an empty list.
ScriptBroadcaster::Values ModuleParameterListener::getInitialArguments (int index) const
{
    for (const auto& listener : listeners)
    {
        if (index < listener->getNumLists())
            return listener->getList (index, true);

        index -= listener->getNumLists();
    }

    return {};
}

// Deleted modules are skipped here, whereas getInitialArguments() still answers for them with the
// value 0. Parameters go out by name, even if the script attached them by number.
juce::Result ModuleParameterListener::replayToTarget (TargetBase& target)
{
    for (const auto& listener : listeners)
    {
        if (listener->module == nullptr)
            continue;

        for (int i = 0; i < listener->getNumLists(); ++i)
            if (auto result = target.callSync (listener->getList (i, false)); result.failed())
                return result;
    }

    return juce::Result::ok();
}

// Resolves the modules first, since parameter names are looked up in the first of them, then
// builds one listener for each module with the same special parameter.
void ScriptBroadcaster::attachToModuleParameter (const juce::var& moduleIds, const juce::var& parameterIds, const juce::var& data)
{
    if (getNumArguments() != 3)
        reportSoftError ("If you want to attach a broadcaster to module parameters, it needs three parameters (processorId, "
                         "parameterId, value)");

    juce::Array<Processor*> modules;

    for (const auto& id : toList (moduleIds))
    {
        if (moduleIds.isArray() && id.isObject())
            reportSoftError ("The module list parameter must be a list of ID strings, not object references...");

        auto* module = findModule (*this, id.toString());

        if (module == nullptr)
        {
            reportSoftError ("Can't find module with ID " + id.toString());
            continue;
        }

        // A name is turned into an index by the first module alone, and the same index could mean
        // another parameter in a module of another type.
        if (moduleIds.isArray() && ! modules.isEmpty() && module->getType() != modules.getFirst()->getType())
            reportSoftError ("the modules must have the same type");

        modules.add (module);
    }

    auto special = ModuleParameterListener::Special::none;
    auto idsAreNumbers = false;
    juce::Array<int> indexes;
    // Null if no module was found. "Intensity" and ordinary names are then reported as unknown,
    // while numbers, "Bypassed" and "Enabled" are still accepted.
    auto* first = modules.getFirst();

    for (const auto& parameter : toList (parameterIds))
    {
        if (isNumber (parameter))
        {
            // Not checked against a range yet, because the number of parameters is a matter of
            // each module. That check follows when the listeners are made.
            indexes.add ((int) parameter);
            idsAreNumbers = true;
            continue;
        }

        const auto text = parameter.toString();

        if (text == "Bypassed" || text == "Enabled")
        {
            // There is room for one special parameter for each call, so the last one named wins:
            // "Bypassed" followed by "Enabled" watches "Enabled".
            special = text == "Bypassed" ? ModuleParameterListener::Special::bypassed : ModuleParameterListener::Special::enabled;
            continue;
        }

        if (text == "Intensity" && dynamic_cast<Modulator*> (first) != nullptr)
        {
            special = ModuleParameterListener::Special::intensity;
            continue;
        }

        // An unknown name is reported, and left out: kept as -1, it would be watched and read as a parameter of none.
        if (const auto index = first != nullptr ? first->getParameterIndexForIdentifier (toIdentifier (text)) : -1; index != -1)
            indexes.add (index);
        else
            reportSoftError ("unknown parameter ID: " + text);
    }

    auto source = std::make_unique<ModuleParameterListener> (data);

    for (auto* module : modules)
    {
        // For indexes 2 and 7, a module with five parameters keeps only 2. A module that keeps
        // none still gets its listener, which may have a special parameter to watch.
        juce::Array<int> valid;

        // A module is read and watched only at the parameters it has, not past the end of its list.
        for (const auto index : indexes)
            if (juce::isPositiveAndBelow (index, module->getNumParameters()))
                valid.add (index);

        source->listeners.push_back (
            std::make_unique<ModuleParameterListener::ProcessorListener> (*this, *module, valid, special, idsAreNumbers));
    }

    queueEnabled = true;
    addSource (std::move (source));
}

//==============================================================================
struct ScriptBroadcaster::RoutingMatrixListener::MatrixListener final : SafeChangeListener
{
    // For a module without a routing matrix nothing is registered, and matrix stays undefined in
    // its lists.
    MatrixListener (ScriptBroadcaster& owner, Processor& processor) : broadcaster (&owner), module (&processor)
    {
        if (auto* routable = dynamic_cast<RoutableProcessor*> (&processor))
        {
            // The var shares ownership of this script object, and the same object goes out with
            // each list, so it is created once and not for each change.
            matrix = juce::var (new ScriptRoutingMatrix (owner.getScriptHost(), &processor));
            routable->getMatrix().addChangeListener (this);
        }
    }

    ~MatrixListener() override
    {
        if (auto* routable = dynamic_cast<RoutableProcessor*> (module.get()))
            routable->getMatrix().removeChangeListener (this);
    }

    // The ID is read from the module on each call and is empty once the module is gone.
    Values getList() const { return { module != nullptr ? module->getId() : juce::String(), matrix }; }

    void changeListenerCallback (SafeChangeBroadcaster*) override
    {
        if (auto* b = broadcaster.get())
            b->sendMessageInternal (juce::var (getList()), false);
    }

    WeakBroadcaster broadcaster;
    juce::WeakReference<Processor> module;
    juce::var matrix = juce::var::undefined();
};

ScriptBroadcaster::RoutingMatrixListener::RoutingMatrixListener (ScriptBroadcaster& owner, const juce::var& data,
                                                                 const juce::Array<Processor*>& modules)
    : ListenerBase (ItemMetadata::fromVar (data, false))
{
    // Each pointer is dereferenced, so the array must not hold null. findModules() sees to that by
    // leaving out IDs it can't resolve.
    for (auto* module : modules)
        matrices.push_back (std::make_unique<MatrixListener> (owner, *module));
}

// Defined here because destroying the unique pointers needs the complete MatrixListener, which the
// header only declares.
ScriptBroadcaster::RoutingMatrixListener::~RoutingMatrixListener() = default;

juce::Array<juce::var> ScriptBroadcaster::RoutingMatrixListener::createChildArray() const
{
    juce::Array<juce::var> children;

    for (const auto& listener : matrices)
        children.add (listener->matrix);

    return children;
}

ScriptBroadcaster::Values ScriptBroadcaster::RoutingMatrixListener::getInitialArguments (int index) const
{
    return getListAt (matrices, index);
}

juce::Result ScriptBroadcaster::RoutingMatrixListener::replayToTarget (TargetBase& target) { return replayLists (matrices, target); }

void ScriptBroadcaster::attachToRoutingMatrix (const juce::var& moduleIds, const juce::var& data)
{
    if (getNumArguments() != 2)
        reportSoftError ("If you want to attach a broadcaster to a routing matrix, it needs two parameters (processorId, matrix)");

    const auto modules = findModules (*this, moduleIds, {});

    // This loop only reports and takes no module out of the list. MatrixListener copes with a
    // module that has no matrix.
    for (auto* module : modules)
        if (dynamic_cast<RoutableProcessor*> (module) == nullptr)
            reportSoftError ("the modules must have a routing matrix");

    queueEnabled = true;
    addSource (std::make_unique<RoutingMatrixListener> (*this, data, modules));
}

//==============================================================================
ScriptBroadcaster::EqListener::EqListener (ScriptBroadcaster& owner, const juce::var& data, const juce::Array<Processor*>& modules,
                                           juce::StringArray types)
    : ListenerBase (ItemMetadata::fromVar (data, false)), broadcaster (&owner), eventTypes (std::move (types))
{
    for (auto* module : modules)
    {
        // The result is used without a check, so callers may pass only modules that are a CurveEq.
        // attachToEqEvents() filters them.
        auto* eq = dynamic_cast<CurveEq*> (module);
        eqs.emplace_back (module);

        // Registered as a ListenerBase, so the destructor has to remove it through the same type.
        // The callback casts back to EqListener, which is what was registered.
        eq->getEventBroadcaster().addListener (
            static_cast<ListenerBase&> (*this),
            [] (ListenerBase& self, const juce::String& type, const juce::var& value)
            {
                auto& source = static_cast<EqListener&> (self);

                // Types the script didn't ask for are dropped. The list holds just the type and
                // the value, so with several EQs a target can't tell which one sent it.
                if (source.eventTypes.contains (type))
                    sendSafely (source.broadcaster.get(), { type, value });
            },
            false);
    }
}

ScriptBroadcaster::EqListener::~EqListener()
{
    // An EQ deleted before the source has a null weak reference and is passed over.
    for (const auto& module : eqs)
        if (auto* eq = dynamic_cast<CurveEq*> (module.get()))
            eq->getEventBroadcaster().removeListener (static_cast<ListenerBase*> (this));
}

juce::Array<juce::var> ScriptBroadcaster::EqListener::createChildArray() const
{
    juce::Array<juce::var> children;

    for (const auto& eq : eqs)
        if (auto* live = eq.get())
            children.add (live->getId());

    return children;
}

void ScriptBroadcaster::attachToEqEvents (const juce::var& moduleIds, const juce::var& eventTypes, const juce::var& data)
{
    if (getNumArguments() != 2)
        reportSoftError ("If you want to attach a broadcaster to an EQ, it needs two parameters (eventType, value)");

    juce::Array<Processor*> eqs;

    for (const auto& id : toList (moduleIds))
    {
        // An ID that names no module and a module of another kind both end in a null cast, so one
        // message covers both.
        if (auto* module = findModule (*this, id.toString()); dynamic_cast<CurveEq*> (module) != nullptr)
            eqs.add (module);
        else
            reportSoftError (id.toString() + " is not an EQ");
    }

    juce::StringArray types;

    for (const auto& type : toList (eventTypes))
    {
        if (type.toString().isEmpty())
            continue;

        if (! EqListener::getEventTypes().contains (type.toString()))
            reportSoftError (type.toString()
                             + " is not a valid EQ event type. Supported Types: " + EqListener::getEventTypes().joinIntoString (", "));

        types.add (type.toString());
    }

    // If no type was given, or just empty ones, the source listens to all supported types.
    if (types.isEmpty())
        types = EqListener::getEventTypes();

    addSource (std::make_unique<EqListener> (*this, data, eqs, types));
}

//==============================================================================
ScriptBroadcaster::ProcessingSpecSource::ProcessingSpecSource (ScriptBroadcaster& owner, const juce::var& data)
    : ListenerBase (ItemMetadata::fromVar (data, false)), broadcaster (&owner), controller (owner.getMainController())
{
    // Not at once: the source has no initial lists, and its list stays empty until a specification arrives.
    if (auto* mc = controller.get())
        mc->getSpecBroadcaster().addListener (
            static_cast<ListenerBase&> (*this),
            [] (ListenerBase& self, double sampleRate, int blockSize)
            {
                auto& source = static_cast<ProcessingSpecSource&> (self);
                Values list { sampleRate, blockSize };
                {
                    // The list is stored before it is sent, so a target that asks for the current
                    // list gets the new one. The inner block releases the lock before sending, so
                    // targets don't run while it is held.
                    const std::scoped_lock guard (source.lock);
                    source.currentList = list;
                }

                sendSafely (source.broadcaster.get(), list);
            },
            false);
}

ScriptBroadcaster::ProcessingSpecSource::~ProcessingSpecSource()
{
    if (auto* mc = controller.get())
        mc->getSpecBroadcaster().removeListener (static_cast<ListenerBase*> (this));
}

// Returns a copy made under the lock, as a new specification may replace the list while another
// thread reads it.
ScriptBroadcaster::Values ScriptBroadcaster::ProcessingSpecSource::getCurrentList() const
{
    const std::scoped_lock guard (lock);
    return currentList;
}

void ScriptBroadcaster::attachToProcessingSpecs (const juce::var& data)
{
    if (getNumArguments() != 2)
        reportSoftError ("If you want to attach a broadcaster to processing specs, it needs two parameters (sampleRate, blockSize)");

    // Each assignment replaces the setting of an earlier attach call, so the last call that sets
    // it decides.
    queueEnabled = false;
    addSource (std::make_unique<ProcessingSpecSource> (*this, data));
}

//==============================================================================
struct ScriptBroadcaster::ComplexDataListener::Item final : ComplexDataUIUpdaterBase::EventListener
{
    Item (ScriptBroadcaster& owner, ComplexDataUIBase& object, const juce::String& module, int dataIndex, bool display)
        : isDisplay (display), broadcaster (&owner), data (&object), moduleId (module), index (dataIndex)
    {
        data->getUpdater().addEventListener (this);
    }

    // Needs no null check, unlike the weakly held modules of other sources, because the item holds
    // the data through a Ptr for its whole life.
    ~Item() override { data->getUpdater().removeEventListener (this); }

    // A display item answers the last display position as a number, a content item the whole
    // content as Base64 text.
    juce::var getValue() const
    {
        return isDisplay ? juce::var ((double) data->getUpdater().getLastDisplayValue()) : juce::var (data->toBase64String());
    }

    Values getList() const { return { moduleId, index, getValue() }; }

    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override
    {
        // Events fall into two groups: DisplayIndex, and everything else, which counts as content.
        // An item reacts to its own group only, so a moving display position doesn't encode the
        // content again and again.
        const auto isDisplayEvent = type == ComplexDataUIUpdaterBase::EventType::DisplayIndex;

        if (isDisplayEvent != isDisplay)
            return;

        // A display event brings its position along. For a content event the value it carries is
        // ignored and the whole content is read anew, so that changes look the same as the initial
        // list.
        if (auto* b = broadcaster.get())
            b->sendMessageInternal (juce::Array<juce::var> { moduleId, index, isDisplay ? value : getValue() }, false);
    }

    const bool isDisplay;
    WeakBroadcaster broadcaster;
    const ComplexDataUIBase::Ptr data;
    const juce::String moduleId;
    const int index;
};

ScriptBroadcaster::ComplexDataListener::ComplexDataListener (ScriptBroadcaster& owner, const juce::var& data,
                                                             const juce::Identifier& itemKind, plyx::ExternalData::DataType type,
                                                             bool isDisplay, const juce::Array<Processor*>& modules,
                                                             const juce::Array<int>& indexes)
    : ListenerBase (ItemMetadata::fromVar (data, false)), kind (itemKind)
{
    // Modules form the outer loop, so A and B with indexes 0 and 1 give the order A0, A1, B0, B1,
    // which is also the order of the initial lists. A pair without a data object gets no item. The
    // cast isn't checked: attachToComplexData() passes only modules that hold external data.
    for (auto* module : modules)
        for (const auto index : indexes)
            if (auto* object = dynamic_cast<plyx::ExternalDataHolder*> (module)->getComplexBaseType (type, index))
                items.push_back (std::make_unique<Item> (owner, *object, module->getId(), index, isDisplay));
}

// Defined where Item is complete, for the unique pointers in items.
ScriptBroadcaster::ComplexDataListener::~ComplexDataListener() = default;

juce::Array<juce::var> ScriptBroadcaster::ComplexDataListener::createChildArray() const
{
    juce::Array<juce::var> children;

    for (const auto& item : items)
    {
        auto* child = new PlainObject();
        child->setProperty ("processorId", item->moduleId);
        child->setProperty ("type", kind.toString());
        child->setProperty ("index", item->index);
        children.add (child);
    }

    return children;
}

ScriptBroadcaster::Values ScriptBroadcaster::ComplexDataListener::getInitialArguments (int index) const { return getListAt (items, index); }

juce::Result ScriptBroadcaster::ComplexDataListener::replayToTarget (TargetBase& target) { return replayLists (items, target); }

void ScriptBroadcaster::attachToComplexData (const juce::String& dataTypeAndEvent, const juce::var& moduleIds, const juce::var& dataIndexes,
                                             const juce::var& data)
{
    // "AudioFile.Content" splits into "AudioFile" and "Content". Without a dot the whole text is
    // the type name and the event name is empty.
    const auto typeName = dataTypeAndEvent.upToFirstOccurrenceOf (".", false, false);
    const auto eventName = dataTypeAndEvent.fromFirstOccurrenceOf (".", false, false);
    // The position in this list is cast to the DataType below, "AudioFile" being 2, so the order
    // has to match that enum.
    static const juce::StringArray typeNames { "Table", "SliderPack", "AudioFile", "Filter", "DisplayBuffer" };
    const auto typeIndex = typeNames.indexOf (typeName);

    if (typeName.isEmpty() || eventName.isEmpty() || typeIndex == -1)
    {
        reportSoftError ("dataTypeAndEvent must be formatted like `AudioFile.Content`");

        // An unknown type has no DataType to go on with. A missing event name is reported too, but
        // the call then goes on and treats it as content.
        if (typeIndex == -1)
            return;
    }

    if (getNumArguments() != 3)
        reportSoftError (
            "If you want to attach a broadcaster to complex data events, it needs three parameters (processorId, index, value)");

    const auto type = (plyx::ExternalData::DataType) typeIndex;
    juce::Array<Processor*> modules;

    for (const auto& id : toList (moduleIds))
    {
        if (auto* module = findModule (*this, id.toString()); dynamic_cast<plyx::ExternalDataHolder*> (module) != nullptr)
            modules.add (module);
        else
            reportSoftError (id.toString() + " is not a complex data module");
    }

    juce::Array<int> indexes;

    for (const auto& index : toList (dataIndexes))
        indexes.add ((int) index);

    // Only reports, once for each module that lacks the index. The listener's constructor then
    // leaves out the pairs for which it gets no object.
    for (const auto index : indexes)
        for (auto* module : modules)
            if (! juce::isPositiveAndBelow (index, dynamic_cast<plyx::ExternalDataHolder*> (module)->getNumDataObjects (type)))
                reportSoftError ("illegal index: " + juce::String (index));

    // Only the event name "Display" selects the display position, and other names select the
    // content.
    auto source = std::make_unique<ComplexDataListener> (*this, data, toIdentifier (dataTypeAndEvent), type, eventName == "Display",
                                                         modules, indexes);
    addSource (std::move (source));
    // Counts modules and indexes, not the items made: one module with indexes 0 and 1 turns the
    // queue on, one module with a single index turns it off.
    queueEnabled = modules.size() > 1 || indexes.size() > 1;
}
} // namespace vexa::ScriptingObjects
