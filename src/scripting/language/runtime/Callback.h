#pragma once

#include "base/debug/DebugInformation.h"
#include "scripting/language/syntax/References.h"

#include <deque>

namespace vexa::script
{
/** One of the host's callbacks, such as onNoteOn. It never runs on two threads at once, so it keeps its own variables. It may
    be entered again from inside, by a native method that it calls: then the outer run gets its variables back afterwards.
*/
class Callback final : public juce::ReferenceCountedObject, public DebugableObjectBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Callback>;

    static constexpr int maxParameters = 4;

    Callback (juce::Identifier name, int numParameters, double bufferDurationMs);

    /** Only if it isDefined(). The arguments that were set become the parameters, and the locals start void; afterwards all
        of them are void again. Undefined unless the body returns something.
    */
    Value runBody (const Execution&);

    /** Makes the locals, the parameters and the arguments set for the next run void. */
    void resetLocals();

    /** Shows the values of those. */
    void forEachValue (const std::function<void (const Value&)>&) const;

    void setBody (Statement::Ptr, bool hasStatements);
    Statement* getBody() const noexcept { return bodies.empty() ? nullptr : bodies.back().get(); }
    bool isDefined() const noexcept { return defined; }
    void releaseBodies();

    std::span<Variable> getParameters() noexcept { return { parameters.data(), (size_t) numParameters }; }
    void setParameterValue (int index, const juce::var&);

    /** Null if there is none. */
    Variable* findParameter (const juce::Identifier&) noexcept;
    Variable* findLocal (const juce::Identifier&) noexcept;
    Variable& addLocal (const juce::Identifier&);

    const juce::Identifier name;

    juce::Identifier getObjectName() const override { return name; }
    juce::String describeName() const override { return name.toString() + "()"; }
    juce::String describeKind() const override { return "Callback"; }

    /** The share of an audio block that the last run took. */
    juce::String describeValue() const override;
    int getChildCount() const override { return numParameters + (int) locals.size(); }
    DebugInformationBase::Ptr getChildElement (int index) override;

private:
    juce::DynamicObject::Ptr createBreakpointScope();

    const int numParameters;
    const double bufferDurationMs;
    std::atomic<double> lastRunMs { 0.0 };

    void saveVariables (std::vector<Value>&) const;
    void restoreVariables (std::vector<Value>&);

    std::array<Variable, maxParameters> parameters;
    std::deque<Variable> locals;

    /** Set for the next run, which may begin while another is running. */
    std::array<Value, maxParameters> arguments;
    int numRunning = 0;

    /** The last one counts. Those before it are kept while a run is in progress, because one of them may be running. */
    std::vector<Statement::Ptr> bodies;
    bool defined = false;
};
} // namespace vexa::script
