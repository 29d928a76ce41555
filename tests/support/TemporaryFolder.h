#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace vexa::test
{
/** An empty folder that is deleted, with its contents, at the end of the scope. */
class TemporaryFolder
{
public:
    TemporaryFolder() { folder.createDirectory(); }

    ~TemporaryFolder()
    {
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    const juce::File& get() const noexcept { return folder; }
    juce::File operator/ (juce::StringRef path) const { return folder.getChildFile (path); }

private:
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vexa-" + juce::Uuid().toString());

    JUCE_DECLARE_NON_COPYABLE (TemporaryFolder)
};

/** Moves the home folder, and with it the application data folder, to an empty place.

    Every test program runs inside one. A test that needs a data folder of its own declares
    another, before it starts any thread.
*/
class TemporaryHome : public TemporaryFolder
{
public:
    TemporaryHome() { setenv ("HOME", get().getFullPathName().toRawUTF8(), 1); }
    ~TemporaryHome() { setenv ("HOME", previous.toRawUTF8(), 1); }

private:
    const juce::String previous = juce::SystemStats::getEnvironmentVariable ("HOME", {});
};
} // namespace vexa::test
