/*
 * Gives scripts the system clock, as milliseconds since 1970 or as ISO 8601 text, and converts
 * between the two through juce::Time, keeping no state.
 */
#include "scripting/api/Date.h"

namespace vexa::ScriptingApi
{
Date::Date (ScriptHost* owner) : ScriptingObject (owner)
{
    addMethod<&Date::getSystemTimeISO8601> ("getSystemTimeISO8601");
    addMethod<&Date::getSystemTimeMs> ("getSystemTimeMs");
    addMethod<&Date::millisecondsToISO8601> ("millisecondsToISO8601");
    addMethod<&Date::ISO8601ToMilliseconds> ("ISO8601ToMilliseconds");
}

juce::String Date::getSystemTimeISO8601 (bool includeDividerCharacters)
{
    return juce::Time::getCurrentTime().toISO8601 (includeDividerCharacters);
}

juce::int64 Date::getSystemTimeMs() { return juce::Time::currentTimeMillis(); }

// The text keeps the milliseconds and the offset from UTC, so ISO8601ToMilliseconds can lead back
// to the same number.
juce::String Date::millisecondsToISO8601 (juce::int64 milliseconds, bool includeDividerCharacters)
{
    return juce::Time (milliseconds).toISO8601 (includeDividerCharacters);
}

juce::int64 Date::ISO8601ToMilliseconds (const juce::String& text) { return juce::Time::fromISO8601 (text).toMilliseconds(); }
} // namespace vexa::ScriptingApi
