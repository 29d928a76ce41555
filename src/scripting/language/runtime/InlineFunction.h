#pragma once

#include "scripting/language/objects/WeakCallbackHolder.h"
#include "scripting/language/syntax/Statement.h"
#include "base/values/Json.h"
#include "scripting/language/values/StackArray.h"

namespace vexa::script
{
/** "inline function f (a) { local b; }". It runs in its caller's scope, with its parameters and locals in a frame on the stack,
    so a call allocates nothing. Once its engine has gone, calling it does nothing.
*/
class InlineFunction final : public PlainObject,
                             public DebugableObjectBase,
                             public WeakCallbackHolder::CallableObject,
                             public ObjectWithJSONConverter,
                             public ObjectWithOwnClone
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<InlineFunction>;

    InlineFunction (juce::Identifier name, juce::Array<juce::Identifier> parameters, Location);

    /** Missing arguments are void. */
    Value invoke (const Scope&, std::span<const juce::var> arguments) const;

    /** The function gives the argument at an index. The value stands in for a missing return statement. */
    template <typename GetArgument>
    Value invoke (const Scope& scope, const Value& defaultResult, GetArgument&& getArgument) const
    {
        const auto numSlots = slotNames.size();

        if (body == nullptr)
            return defaultResult;

        if (numSlots <= smallFrame) [[likely]]
            return runInFrame<smallFrame> (scope, defaultResult, getArgument);

        // A frame just large enough, so that such functions recurse as deep as the others. Through a pointer, so that a large
        // frame is not made part of every call.
        using Runner = Value (InlineFunction::*) (const Scope&, const Value&, GetArgument&) const;
        static const volatile Runner largerFrames[] { &InlineFunction::runInFrame<16, GetArgument>, &InlineFunction::runInFrame<32, GetArgument>,
                                                      &InlineFunction::runInFrame<64, GetArgument>, &InlineFunction::runInFrame<128, GetArgument>,
                                                      &InlineFunction::runInFrame<maxSlots, GetArgument> };
        auto sizeClass = 0;

        while ((smallFrame << (sizeClass + 1)) < numSlots)
            ++sizeClass;

        return (this->*largerFrames[sizeClass]) (scope, defaultResult, getArgument);
    }

    /** The parameters come first. -1 if there is no such parameter or local. */
    int findSlot (const juce::Identifier& slotName) const noexcept { return slotNames.indexOf (slotName); }

    /** Returns its slot. Raises an error at that place if the frame is full. */
    int addLocal (const juce::Identifier&, const SourceLocation&);

    void setBody (Statement::Ptr, const juce::String& comment);
    Statement* getBody() const noexcept { return body; }
    void releaseBodies();

    const juce::Identifier name;

    bool isRealtimeSafe() const override { return true; }
    int getNumParameters() const override { return parameters.size(); }
    juce::String getCallableName() const override { return name.toString(); }
    juce::String getCallableDescription() const override;

    juce::Identifier getObjectName() const override { return "InlineFunction"; }
    juce::Identifier getExpressionName() const override { return name; }
    /** Its name and its parameters, as in "dbToGain(db)". */
    juce::String describeName() const override;
    juce::String describeKind() const override { return "function"; }
    /** What the last call on the calling thread returned. */
    juce::String describeValue() const override;
    juce::AttributedString describeInDetail() const override;
    Location locate() const override { return definition; }

    juce::DynamicObject::Ptr clone() override { return this; }
    void writeAsJSON (juce::OutputStream&, int, bool, int) override;

    static constexpr int maxSlots = 256;

private:
    static constexpr int smallFrame = 8;

    template <size_t capacity, typename GetArgument>
    Value runInFrame (const Scope& scope, const Value& defaultResult, GetArgument& getArgument) const
    {
        // Taken before the arguments run, which could define the function anew.
        const auto& code = *body;
        const auto numSlots = slotNames.size();

        StackArray<Value, capacity> frame;

        for (int i = 0; i < parameters.size(); ++i)
            frame.addResultOf ([&] { return getArgument (i); });

        for (int i = parameters.size(); i < numSlots; ++i)
            frame.addResultOf ([] { return Value(); });

        return run (code, scope, { frame.data(), frame.size() }, defaultResult);
    }

    Value run (const Statement& code, const Scope&, std::span<Value> frame, const Value& defaultResult) const;

    /** Claimed by a thread on its first call, and then only used by that thread. */
    struct ReturnSlot
    {
        std::atomic<juce::Thread::ThreadID> thread { nullptr };
        juce::var lastReturnValue;
    };

    /** Null if the calling thread has claimed none. */
    ReturnSlot* findReturnSlot() const noexcept;
    void keepReturnValue (const Value&) const;

    const juce::Array<juce::Identifier> parameters;
    juce::Array<juce::Identifier> slotNames;
    const Location definition;
    juce::String documentation;

    /** A body that has been replaced is kept, because it may be the one that is running. */
    std::vector<Statement::Ptr> bodies;
    Statement* body = nullptr;

    /** Fixed, so that a first call on a thread allocates nothing. Threads beyond these keep no return value. */
    mutable std::array<ReturnSlot, 8> returnSlots;
};
} // namespace vexa::script
