// What a host hands back is read and restored here alone, on one plug-in that is made once, so that many inputs a second
// go deep into the reading and the restore. The plug-in is never turned on, as when a workstation restores a session
// before it plays: one that is on goes on to make the space that the state selects, which takes far longer than the
// restore, and SavedStateFuzzer, which plays each input through the built binaries, has that. A state is restored or
// refused; whatever is restored saves a state that is taken, and restores to itself. Whether a refused state changed
// nothing at all, and whether the plug-in took exactly the saved states, is asked of one input in eight, chosen by its
// size, as reading and saving the state again takes longer than most inputs do. The restorer's thread is stopped, and
// each restore is carried out here, through the same steps, as waking that thread for each input took longer than most
// inputs do.

#include "base/files/Decoding.h"
#include "core/services/presets/UserPresetHandler.h"
#include "frontend/FrontendProcessor.h"
#include "project/Halvane.h"
#include "support/TemporaryFolder.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace
{
using namespace vexa;

[[noreturn]] void fail (const char* what, const juce::MemoryBlock& first = {}, const juce::MemoryBlock& second = {})
{
    std::cerr << what << "\n";

    for (const auto* state : { &first, &second })
        if (! state->isEmpty())
            std::cerr << readValueTree (*state).toXmlString() << "\n";

    std::abort();
}

using Presets = MainController::UserPresetHandler;

struct Session final : Presets::Listener
{
    Session()
    {
        plugin.getStateRestorer().stop();
        presets().addListener (this);
        lastSaved = save();
        restoreToItself();
    }

    ~Session() override { presets().removeListener (this); }

    Presets& presets() { return plugin.getMainController().getUserPresetHandler(); }

    /** Each restore of a state asks this first. */
    juce::ValueTree preprocessPresetData (const juce::ValueTree& preset, const juce::File&) override
    {
        ++numRestores;
        return preset;
    }

    void presetLoaded (const juce::File&) override {}
    void presetListRebuilt() override {}

    /** Restores what the plug-in saved last, which must be taken, and then save the same. */
    void restoreToItself()
    {
        const auto saved = lastSaved;
        const auto numRestoresBefore = numRestores;
        restore (saved.getData(), saved.getSize());

        if (numRestores == numRestoresBefore)
            fail ("A saved state was refused:", saved);

        if (lastSaved = save(); lastSaved != saved)
            fail ("A restored state does not restore to itself:", saved, lastSaved);
    }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    }

    /** Restores, carries it out as the restorer's thread would, and delivers what the restore posted, without waiting
        for anything more. */
    void restore (const void* data, std::size_t size)
    {
        plugin.setStateInformation (data, (int) size);
        plugin.getStateRestorer().carryOutHere();

        auto delivered = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });

        // Each turn delivers one message, and never waits while one is pending.
        while (! *delivered)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    }

    const test::TemporaryHome home;
    const juce::ScopedJuceInitialiser_GUI messageThread;
    FrontendProcessor plugin { project::describeProduct() };

    /** What the plug-in saves now: nothing but the inputs changes it. */
    juce::MemoryBlock lastSaved;
    int numRestores = 0;
};

Session& getSession()
{
    static Session session;
    return session;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > 1024 * 1024)
        return 0;

    auto& session = getSession();
    const auto numRestores = session.numRestores;
    session.restore (data, size);
    const auto isRestored = session.numRestores != numRestores;
    const auto isChecked = size % 8 == 0;

    if (isChecked)
    {
        const auto state = readValueTree (data, size);

        if (isRestored != (state.hasType ("ControlData") && state.getChildWithName ("InterfaceData").isValid()))
            fail (isRestored ? "A state that is no saved state began a restore" : "A saved state was refused");
    }
    else if (! isRestored)
    {
        return 0;
    }

    const auto before = std::move (session.lastSaved);
    const auto restored = session.lastSaved = session.save();

    // What the plug-in saved before restores to itself, as the session checks it from the start.
    if (restored == before)
        return 0;

    if (! isRestored)
        fail ("A state that was refused changed the plug-in:", before, restored);

    // An input that saves as itself has been restored from what it saves already.
    if (restored.getSize() != size || std::memcmp (restored.getData(), data, size) != 0)
        session.restoreToItself();

    return 0;
}
