#pragma once

#include "scripting/language/runtime/VexaSpecialData.h"
#include "scripting/language/syntax/OptimizationPass.h"

namespace vexa::script
{
/** A script's outermost scope: its properties are the root variables. A script can get hold of it as "this". */
class RootObject final : public PlainObject, public CyclicReferenceCheckBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<RootObject>;

    /** Where a name lives. */
    enum class StorageKind
    {
        Undeclared,
        Variable,
        Register,
        Constant,
        Global
    };

    explicit RootObject (ScriptHost* owner) : host (owner) {}

    /** Both throw what the parser or the code raises. What was declared until then stays. */
    void execute (const juce::String& code, bool allowDeclarations);
    juce::var evaluate (const juce::String& expression);

    StorageKind getStorageKind (const juce::Identifier&);

    /** Raises an error at that place if the name is taken by another kind of variable. */
    void checkIfExistsInOtherStorage (StorageKind declared, const juce::Identifier&, const SourceLocation&);

    /** The start of a whole check. */
    bool runCycleCheck (CycleCheckContext&, const juce::String& = {}) override;

    /** Lets go of everything, and frees the arrays and objects that only cycles among them would have kept alive. */
    void shutDown();

    const juce::ReferenceCountedObjectPtr<VexaSpecialData> data = new VexaSpecialData;

    /** They run after each execute(), while no other code of this script may. */
    std::vector<std::unique_ptr<OptimizationPass>> optimisationPasses;

    juce::WeakReference<ScriptHost> host;

    /** Code that is running ends when this changes. */
    std::atomic<unsigned> numAborts { 0 };

private:
    void optimise();
};
} // namespace vexa::script
