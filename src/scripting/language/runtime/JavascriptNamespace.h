#pragma once

#include "scripting/language/debug/CycleCheck.h"
#include "scripting/language/debug/DebugEntries.h"
#include "scripting/language/runtime/InlineFunction.h"
#include "scripting/language/syntax/References.h"

#include <deque>

namespace vexa::script
{
class OptimizationPass;

/** The constants, registers and inline functions of a namespace block, or of the script's root. */
class JavascriptNamespace : public juce::ReferenceCountedObject, public DebugableObjectBase, public CyclicReferenceCheckBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<JavascriptNamespace>;

    static constexpr size_t maxRegisters = 32;

    struct Declaration : Variable
    {
        Location location;
        juce::String comment;
    };

    JavascriptNamespace (juce::Identifier name, Location place) : id (std::move (name)), definition (std::move (place)) {}

    /** Each is null if there is none. Declarations never move. */
    Declaration* findConstant (const juce::Identifier&) noexcept;
    Declaration* findRegister (const juce::Identifier&) noexcept;
    InlineFunction* findInlineFunction (const juce::Identifier&) const noexcept;

    /** Both give the existing one, if there is one. A new register is undefined, and there is none when all are taken. */
    Declaration& addConstant (const juce::Identifier&, const Location&);
    Declaration* addRegister (const juce::Identifier&, const Location&);

    /** The registers by slot, in the order of their declaration. A slot that holds none, or lies outside the 32, has a
        void value and an empty name. */
    const Value& getRegisterValue (int index) const noexcept;
    juce::Identifier getRegisterName (int index) const noexcept;
    int getNumRegisters() const noexcept { return (int) registers.size(); }

    /** -1 if there is none of that name. */
    int getRegisterIndex (const juce::Identifier&) const noexcept;

    void addInlineFunction (InlineFunction::Ptr function) { inlineFunctions.push_back (std::move (function)); }

    /** Appends the qualified names of those with that many parameters; of all for -1. */
    void collectInlineFunctionNames (int numParameters, juce::StringArray&) const;

    /** Shows every value that it holds, such as a constant's. */
    virtual void forEachValue (const std::function<void (const Value&)>&) const;

    /** Lets go of every value and every body. They may refer back to the namespace. */
    virtual void clear();

    /** Returns the number of replacements. */
    int runOptimisation (OptimizationPass&);

    /** Runs the pass over the function that the value holds, if any. */
    static int optimiseFunction (OptimizationPass&, const juce::var&);

    bool runCycleCheck (CycleCheckContext&, const juce::String& shownId) override;

    const juce::Identifier id;

    juce::Identifier getObjectName() const override { return "Namespace"; }
    juce::Identifier getExpressionName() const override { return id; }
    juce::String describeValue() const override { return id.toString(); }
    juce::String describeKind() const override { return "Namespace"; }
    Location locate() const override { return definition; }

    /** The registers, then the inline functions, then the constants. */
    int getChildCount() const override { return (int) (registers.size() + inlineFunctions.size() + constants.size()); }
    DebugInformationBase::Ptr getChildElement (int index) override;

protected:
    DebugInformationBase::Ptr createEntry (const Declaration&, DebugInformation::Kind, const juce::String& namespaceId);

    /** Runs the pass over the functions that a native object has been given. */
    static int optimiseCallbacksOf (OptimizationPass&, const ApiClass*);

    std::deque<Declaration> constants, registers;
    std::vector<InlineFunction::Ptr> inlineFunctions;

private:
    const Location definition;
    const Value spareValue;
};
} // namespace vexa::script
