#pragma once

#include "scripting/language/runtime/Callback.h"
#include "scripting/language/runtime/FunctionObject.h"
#include "scripting/language/runtime/JavascriptNamespace.h"

namespace vexa::script
{
/** The namespace "root", and everything else that a script declares or is given, but for its root variables. */
class VexaSpecialData final : public JavascriptNamespace
{
public:
    struct IncludedFile
    {
        juce::String referenceName;

        /** Only for a name that is an absolute path. */
        juce::File file;

        juce::String text;
        juce::Result result = juce::Result::ok();
        bool hasBeenParsed = false;
    };

    VexaSpecialData() : JavascriptNamespace ("root", {}) {}

    /** Each is null if there is none. */
    JavascriptNamespace* getNamespace (const juce::Identifier&) noexcept;
    Callback* getCallback (const juce::Identifier&) const noexcept;
    ApiClass* getApiClass (const juce::Identifier&) const noexcept;

    void addApiClass (ApiClass::Ptr);

    /** So that clear() can empty its captures, which often hold the object that holds the function. */
    void noteCapturingFunction (FunctionObject&);

    void createDebugInformation (juce::DynamicObject& root);
    void clearDebugInformation();
    int countDebugEntries() const;
    DebugInformationBase::Ptr getDebugEntry (int index) const;

    /** Adds those of the namespaces and the callbacks, and the functions whose captures clear() empties. */
    void forEachValue (const std::function<void (const Value&)>&) const override;

    void clear() override;
    /** Offers the pass this namespace, the native objects' functions, the root variables, the namespaces and the callbacks,
        in that order. Returns the number of replacements.
    */
    int runOptimisation (OptimizationPass&, const juce::NamedValueSet& rootVariables);
    bool runCycleCheck (CycleCheckContext&, const juce::String& shownId) override;
    juce::Identifier getObjectName() const override { return "RootNamespace"; }

    std::vector<JavascriptNamespace::Ptr> namespaces;
    juce::ReferenceCountedArray<Callback> callbacks;
    juce::DynamicObject::Ptr globals;
    std::deque<IncludedFile> includedFiles;

private:
    std::vector<std::pair<juce::Identifier, ApiClass::Ptr>> apiClasses;

    juce::CriticalSection lock;
    std::vector<juce::WeakReference<WeakCallbackHolder::CallableObject>> capturingFunctions;
    juce::ReferenceCountedArray<DebugInformationBase> debugEntries;
};
} // namespace vexa::script
