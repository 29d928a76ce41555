/*
 * Gathers what a script has declared or been given, and lets the rest of the engine find it by
 * name, visit its values, optimise it, check it for cycles, list it for the debugger and take it
 * apart. Most of these walk the same stores in turn: the base namespace, then the further
 * namespaces and the callbacks. The debugger's list is a snapshot: createDebugInformation() builds
 * it, and changes made afterwards show up when it is called again. The functions with captures are
 * known here through weak references, so noting one does not keep it alive.
 */
#include "scripting/language/runtime/VexaSpecialData.h"

#include "scripting/language/debug/ManualObjects.h"
#include "scripting/language/syntax/OptimizationPass.h"

namespace vexa::script
{
namespace
{
bool isHiddenName (const juce::Identifier& name)
{
    // Names that are in the root object but would clutter the debugger's list. "Globals" is here
    // because its properties are listed one by one instead.
    static constexpr const char* hidden[] { "exec",   "eval",    "trace",   "charToInt", "parseInt", "parseFloat",      "typeof",
                                            "Object", "Math",    "JSON",    "Integer",   "Content",  "SynthParameters", "Engine",
                                            "Synth",  "Sampler", "Globals", "include" };

    // toString() makes this a comparison of text; two bare character pointers would be compared by
    // address.
    return std::find (std::begin (hidden), std::end (hidden), name.toString()) != std::end (hidden);
}

// A value that holds no object gives a null pointer here, which the cast passes on, so a number or
// a text counts as no function.
bool isFunction (const juce::var& value) { return value.isMethod() || dynamic_cast<FunctionObject*> (value.getObject()) != nullptr; }
} // namespace

// The own id is tested first, so "root" gives this object even if a namespace in the list had the
// same id. The pointer does not own what it points to.
JavascriptNamespace* VexaSpecialData::getNamespace (const juce::Identifier& name) noexcept
{
    if (name == id)
        return this;

    const auto found = std::find_if (namespaces.begin(), namespaces.end(), [&] (const auto& space) { return space->id == name; });
    return found != namespaces.end() ? found->get() : nullptr;
}

Callback* VexaSpecialData::getCallback (const juce::Identifier& name) const noexcept
{
    const auto found = std::find_if (callbacks.begin(), callbacks.end(), [&] (const auto* callback) { return callback->name == name; });
    return found != callbacks.end() ? *found : nullptr;
}

ApiClass* VexaSpecialData::getApiClass (const juce::Identifier& name) const noexcept
{
    const auto found = std::find_if (apiClasses.begin(), apiClasses.end(), [&] (const auto& entry) { return entry.first == name; });
    return found != apiClasses.end() ? found->second.get() : nullptr;
}

// Duplicates are not looked for. The entry goes to the end and getApiClass() takes the first
// match, so the earlier of two classes with one name is the one found.
void VexaSpecialData::addApiClass (ApiClass::Ptr apiClass) { apiClasses.emplace_back (apiClass->getObjectName(), apiClass); }

void VexaSpecialData::noteCapturingFunction (FunctionObject& function)
{
    const juce::ScopedLock guard (lock);
    // Entries whose function has since been deleted have become null. Dropping them on each
    // addition keeps the list from growing with every function that came and went.
    std::erase (capturingFunctions, nullptr);
    capturingFunctions.emplace_back (&function);
}

void VexaSpecialData::forEachValue (const std::function<void (const Value&)>& visit) const
{
    JavascriptNamespace::forEachValue (visit);

    for (const auto& space : namespaces)
        space->forEachValue (visit);

    for (const auto* callback : callbacks)
        callback->forEachValue (visit);

    // Held while the visitor runs. The lock can be entered again by the same thread, so it would
    // not stop a visitor that leads to noteCapturingFunction() from changing the list during this
    // walk.
    const juce::ScopedLock guard (lock);

    for (const auto& entry : capturingFunctions)
        if (auto* function = static_cast<FunctionObject*> (entry.get()))
            visit (Value (juce::var (function)));
}

void VexaSpecialData::clear()
{
    clearDebugInformation();

    // The list is moved out first, so the loop walks a copy that nothing else can reach. The
    // strong pointer matters: the captures may own the object that owns the function, and emptying
    // them could otherwise delete the function in the middle of the call.
    for (const auto& entry : std::exchange (capturingFunctions, {}))
        if (const FunctionObject::Ptr function = static_cast<FunctionObject*> (entry.get()))
            function->setCapturedValues ({});

    // Callbacks are reference counted and may outlive the array. Emptying them here breaks the
    // references that go out from them, which clearing the array alone would not do for one that
    // is still held elsewhere.
    for (auto* callback : callbacks)
    {
        callback->resetLocals();
        callback->releaseBodies();
    }

    for (const auto& space : namespaces)
        space->clear();

    JavascriptNamespace::clear();
    namespaces.clear();
    callbacks.clear();
    apiClasses.clear();
    globals = nullptr;
}

void VexaSpecialData::createDebugInformation (juce::DynamicObject& root)
{
    using Kind = DebugInformation::Kind;

    // Held for the whole rebuild, so another thread that asks for an entry waits and then sees the
    // complete new list, not a half-filled one.
    const juce::ScopedLock guard (lock);
    debugEntries.clear();

    for (const auto& constant : constants)
        debugEntries.add (createEntry (constant, Kind::Constant, {}));

    for (const auto& variable : registers)
        debugEntries.add (createEntry (variable, Kind::Register, {}));

    for (const auto& entry : apiClasses)
        debugEntries.add (new DebugableObjectInformation (entry.second.get(), Kind::ApiObject));

    if (auto* shared = root.getProperty ("Globals").getDynamicObject())
        for (const auto& property : shared->getProperties())
            debugEntries.add (new DynamicObjectDebugInformation (shared, property.name, Kind::Globals));

    // A function, native or the script's own, has the badge of a function, and any other value that of a variable.
    for (const auto& property : root.getProperties())
        if (! isHiddenName (property.name))
            debugEntries.add (new DynamicObjectDebugInformation (&root, property.name,
                                                                 isFunction (property.value) ? Kind::ExternalFunction : Kind::Variables));

    for (const auto& space : namespaces)
        debugEntries.add (new DebugableObjectInformation (space.get(), Kind::Namespace));

    for (const auto& function : inlineFunctions)
        debugEntries.add (new DebugableObjectInformation (function.get(), Kind::InlineFunction));

    for (auto* callback : callbacks)
        if (callback->isDefined())
            debugEntries.add (new DebugableObjectInformation (callback, Kind::Callback));

    debugEntries.add (new ManualDebugObject::Holder (std::make_unique<ManualGraphicsObject>()));
    debugEntries.add (new ManualDebugObject::Holder (std::make_unique<ManualEventObject>()));
}

void VexaSpecialData::clearDebugInformation()
{
    const juce::ScopedLock guard (lock);
    debugEntries.clear();
}

int VexaSpecialData::countDebugEntries() const
{
    const juce::ScopedLock guard (lock);
    return debugEntries.size();
}

DebugInformationBase::Ptr VexaSpecialData::getDebugEntry (int index) const
{
    const juce::ScopedLock guard (lock);
    // An index out of range gives null, which a caller must expect, since the list may shrink
    // between countDebugEntries() and this call. The returned pointer keeps the entry alive once
    // the lock is gone.
    return debugEntries[index];
}

int VexaSpecialData::runOptimisation (OptimizationPass& pass, const juce::NamedValueSet& rootVariables)
{
    auto count = JavascriptNamespace::runOptimisation (pass);

    for (const auto& entry : apiClasses)
        count += optimiseCallbacksOf (pass, entry.second.get());

    for (const auto& variable : rootVariables)
        count += optimiseFunction (pass, variable.value);

    for (const auto& space : namespaces)
        count += space->runOptimisation (pass);

    for (const auto* callback : callbacks)
        count += pass.executePass (callback->getBody());

    return count;
}

bool VexaSpecialData::runCycleCheck (CycleCheckContext& context, const juce::String& shownId)
{
    context.showStatus ("Checking root namespace");

    if (! JavascriptNamespace::runCycleCheck (context, shownId))
        return false;

    for (size_t i = 0; i < namespaces.size(); ++i)
    {
        // Reports the share that is already done: with four namespaces 0, 0.25, 0.5 and 0.75, but
        // not 1.
        if (context.onProgress != nullptr)
            context.onProgress ((double) i / (double) namespaces.size());

        if (! context.mayGoOn() || ! namespaces[i]->runCycleCheck (context, namespaces[i]->id.toString()))
            return false;
    }

    // Asked once more, so that a stop during the last namespace gives false as well. False
    // therefore means either a failed check or an interrupted one.
    return context.mayGoOn();
}
} // namespace vexa::script
