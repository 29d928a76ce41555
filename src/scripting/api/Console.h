#pragma once

#include "scripting/language/objects/ScriptingObject.h"

namespace vexa::ScriptingApi
{
/** The script object "Console". In a plug-in it prints nothing, and a failed assertion is a soft error. */
class Console final : public ScriptingObject, public ApiClass
{
public:
    explicit Console (ScriptHost*);

    juce::Identifier getObjectName() const override { return "Console"; }
    static juce::String typeNameOf (const juce::var&);

    /** The high-resolution millisecond counter when a script last called startBenchmark(), or 0. */
    double getBenchmarkStart() const noexcept { return benchmarkStart; }

private:
    void addAssertions();
    void fail (const juce::String& what) const { reportSoftError ("Assertion failure: " + what); }

    void assertTrue (bool condition) const;
    void assertEqual (const juce::var&, const juce::var&) const;
    void assertIsDefined (const juce::var&) const;
    void assertIsObjectOrArray (const juce::var&) const;
    void assertLegalNumber (const juce::var&) const;
    void assertNoString (const juce::var&) const;

    void stop (bool condition) const;
    void clear() const;

    std::atomic<double> benchmarkStart { 0.0 };
};
} // namespace vexa::ScriptingApi
