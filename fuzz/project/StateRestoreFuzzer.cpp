// What a host hands back is read and restored here alone, on one plug-in that is made once and is on, so that many
// inputs a second go deep into the reading and the restore: SavedStateFuzzer goes on to the built binaries and preset
// files, and is the slower for it. A state is restored or refused; whatever is restored saves a state that reads back,
// and restores to itself. A refused state begins no restore; whether it changed nothing at all is asked of one input in
// eight, chosen by its size, as saving the state to compare takes longer than most inputs do.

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
        plugin.prepareToPlay (44100.0, 256);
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

    /** Restores what the plug-in saved last, which must then save the same. */
    void restoreToItself()
    {
        const auto saved = lastSaved;
        restore (saved.getData(), saved.getSize());

        if (lastSaved = save(); lastSaved != saved)
            fail ("A restored state does not restore to itself:", saved, lastSaved);
    }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    }

    /** Restores, and delivers what the restore posted, without waiting for anything more. */
    void restore (const void* data, std::size_t size)
    {
        plugin.setStateInformation (data, (int) size);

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
    const auto state = readValueTree (data, size);
    const auto isAccepted = state.hasType ("ControlData") && state.getChildWithName ("InterfaceData").isValid();
    session.restore (data, size);

    if (! isAccepted)
    {
        if (session.numRestores != numRestores)
            fail ("A state that was refused began a restore");

        if (size % 8 != 0)
            return 0;
    }

    const auto before = std::move (session.lastSaved);
    const auto restored = session.lastSaved = session.save();

    // What the plug-in saved before reads back and restores to itself, as the session checks it from the start.
    if (restored == before)
        return 0;

    if (! isAccepted)
        fail ("A state that was refused changed the plug-in:", before, restored);

    if (! readValueTree (restored).isValid())
        fail ("The saved state does not read back");

    // An input that saves as itself has been restored from what it saves already.
    if (restored.getSize() != size || std::memcmp (restored.getData(), data, size) != 0)
        session.restoreToItself();

    return 0;
}
