/*
 * Runs the script engine's Date functions under a chosen time zone and against the system clock.
 * The fixture reads TZ when it is built, setZone() replaces it for the whole process, and the
 * destructor puts it back so that later tests are not affected.
 */
#include "scripting/processors/ScriptFixture.h"

#include <ctime>

namespace vexa::test
{
namespace
{
/** Sets the process's time zone for the length of a test. */
class DateApi : public ScriptFixture
{
protected:
    void setZone (const char* zone)
    {
        setenv ("TZ", zone, 1);
        // The C library takes up a changed TZ only for certain after this call.
        tzset();
    }

    ~DateApi() override
    {
        // An unset variable was read as an empty string, so it is removed again and not set to
        // nothing.
        if (previous.isNotEmpty())
            setenv ("TZ", previous.toRawUTF8(), 1);
        else
            unsetenv ("TZ");

        tzset();
    }

    const juce::String previous = juce::SystemStats::getEnvironmentVariable ("TZ", {});
};
} // namespace

TEST_F (DateApi, FormatsAndParsesISO8601InTheLocalZone)
{
    setZone ("UTC");
    compile ("");

    expectAfterRunning ({ { "Date.millisecondsToISO8601(0, true)", "1970-01-01T00:00:00.000Z" },
                          { "Date.ISO8601ToMilliseconds('1970-01-01T00:00:00.000Z')", "0" },
                          { "Date.ISO8601ToMilliseconds('not a date')", "0" },
                          { "Date.ISO8601ToMilliseconds(Date.millisecondsToISO8601(1234567890123, false))", "1234567890123" } });

    // POSIX counts the offset westwards, so -1 means one hour ahead of UTC, and time 0 reads as
    // 01:00.
    setZone ("<+01>-1");
    expectAfterRunning ({ { "Date.millisecondsToISO8601(0, true)", "1970-01-01T01:00:00.000+01:00" },
                          { "Date.millisecondsToISO8601(0, false)", "19700101T010000.000+0100" },
                          { "Date.ISO8601ToMilliseconds(Date.millisecondsToISO8601(86400123, true))", "86400123" } });
}

TEST_F (DateApi, ReadsTheClock)
{
    compile ("const before = Date.getSystemTimeMs();");

    const auto now = juce::Time::currentTimeMillis();
    // Milliseconds since 1970 do not fit into 32 bits, hence the large integer.
    EXPECT_LE (evaluate ("before").getLargeIntValue(), now);
    EXPECT_EQ (evaluate ("Date.getSystemTimeMs() >= before"), "true");
    EXPECT_EQ (evaluate ("Date.ISO8601ToMilliseconds(Date.getSystemTimeISO8601(true)) >= before - 1000"), "true");
}
} // namespace vexa::test
