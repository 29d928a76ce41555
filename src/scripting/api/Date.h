#pragma once

#include "scripting/language/objects/ScriptingObject.h"

namespace vexa::ScriptingApi
{
/** The script object "Date": wall-clock time, and its ISO 8601 text in the local time zone. Any thread. */
class Date final : public ScriptingObject, public ApiClass
{
public:
    explicit Date (ScriptHost*);

    juce::Identifier getObjectName() const override { return "Date"; }

    /** Engine's getSystemTime is this too. */
    static juce::String getSystemTimeISO8601 (bool includeDividerCharacters);

    static juce::int64 getSystemTimeMs();
    static juce::String millisecondsToISO8601 (juce::int64 milliseconds, bool includeDividerCharacters);

    /** 0 for a text that is not such a time. */
    static juce::int64 ISO8601ToMilliseconds (const juce::String&);
};
} // namespace vexa::ScriptingApi
