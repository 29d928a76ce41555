// A host hands the plug-in whatever bytes it kept, and a user preset can be any file. A state is restored or changes
// nothing; whatever is restored saves a state that restores to itself. Inputs that read as a preset are loaded as one too.
// The built binaries get every input as well, through the VST3 component's setState and the VST2 chunk call, where the
// plug-in wrappers read the bytes before the plug-in does: they must go on playing, and save a state that reads back.

#include "base/files/Decoding.h"
#include "core/controller/files/ProjectHandler.h"
#include "core/services/presets/UserPresetFiles.h"
#include "core/services/presets/UserPresetHandler.h"
#include "frontend/FrontendProcessor.h"
#include "project/Halvane.h"
#include "support/TemporaryFolder.h"
#include "tools/host/BinaryUnderTest.h"

#include <cstdlib>
#include <iostream>

namespace
{
using namespace vexa;
using Presets = MainController::UserPresetHandler;

struct Session final : Presets::Listener
{
    Session()
    {
        plugin.prepareToPlay (44100.0, blockSize);
        presets().addListener (this);
    }

    ~Session() override { presets().removeListener (this); }

    Presets& presets() { return plugin.getMainController().getUserPresetHandler(); }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    }

    void render (int numBlocks)
    {
        juce::MidiBuffer midi;

        for (int i = 0; i < numBlocks; ++i)
        {
            audio.clear();
            plugin.processBlock (audio, midi);
        }
    }

    /** Delivers what the restore posted, with audio running so that a load can suspend it. */
    void settle (const std::function<bool()>& done)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;

        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
            {
                std::cerr << "A preset load never ended\n";
                std::abort();
            }

            render (1);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        auto delivered = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });

        while (! *delivered)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    void presetLoaded (const juce::File&) override { ++numLoads; }
    void presetListRebuilt() override {}

    static constexpr int blockSize = 256;

    const test::TemporaryHome home;
    const juce::ScopedJuceInitialiser_GUI messageThread;
    FrontendProcessor plugin { project::describeProduct() };
    juce::AudioBuffer<float> audio { 2, blockSize };
    int numLoads = 0;
};

Session& getSession()
{
    static Session session;
    return session;
}

/** Made after the session, so that the binaries find the same empty home. */
struct Binaries
{
    host::Binary vst3 { host::Format::vst3 }, vst2 { host::Format::vst2 };
};

Binaries& getBinaries()
{
    static Binaries binaries;
    return binaries;
}

void restoreInBinary (host::Binary& binary, const std::uint8_t* data, std::size_t size)
{
    // Some workstations' streams hand the bytes over in pieces; the size picks how large they are.
    binary.setState (juce::MemoryBlock (data, size), size % 3 == 0 ? 1 + (int) (size % 200) : std::numeric_limits<int>::max());

    for (int block = 0; block < 2; ++block)
    {
        if (! binary.playBlock())
        {
            std::cerr << "A binary played what is no number after a restore\n";
            std::abort();
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    if (! readValueTree (binary.getState()).isValid())
    {
        std::cerr << "A binary's saved state does not read back\n";
        std::abort();
    }
}

/** Restores as a host does, and waits until the restorer's thread has carried it out and the preset load that it
    announces has reached the listeners, so that a later load is not taken for it. Until the restore is carried out, the
    plug-in saves the bytes that it was given.
*/
void restoreAsHost (Session& session, const void* data, std::size_t size)
{
    const auto& restorer = session.plugin.getStateRestorer();
    const auto numPosted = restorer.getNumPosted();
    const auto numLoads = session.numLoads;

    session.plugin.setStateInformation (data, (int) size);
    const auto accepted = restorer.getNumPosted() > numPosted;

    session.render (2);
    session.settle ([&] { return ! restorer.isPending() && (! accepted || session.numLoads > numLoads); });
}

void restoreAndCompare (Session& session, const std::uint8_t* data, std::size_t size)
{
    const auto before = session.save();
    restoreAsHost (session, data, size);

    const auto restored = session.save();

    if (! readValueTree (restored).isValid())
    {
        std::cerr << "The saved state does not read back\n";
        std::abort();
    }

    const auto state = readValueTree (data, size);
    const auto accepted = state.hasType ("ControlData") && state.getChildWithName ("InterfaceData").isValid();

    if (! accepted && restored != before)
    {
        std::cerr << "A state that was refused changed the plug-in\n";
        std::abort();
    }

    // The user may save whatever was restored as a preset.
    createUserPreset (session.plugin.getMainController()).toXmlString();

    restoreAsHost (session, restored.getData(), restored.getSize());

    if (session.save() != restored)
    {
        std::cerr << "A restored state does not restore to itself:\n"
                  << readValueTree (restored).toXmlString() << "\n"
                  << readValueTree (session.save()).toXmlString() << "\n";
        std::abort();
    }
}

/** A preset file is XML text, and so holds only names that XML allows. */
bool fitsInXml (const juce::ValueTree& tree)
{
    if (! juce::XmlElement::isValidXmlName (tree.getType().toString()))
        return false;

    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (! juce::XmlElement::isValidXmlName (tree.getPropertyName (i).toString()))
            return false;

    return std::all_of (tree.begin(), tree.end(), fitsInXml);
}

void loadAsPreset (Session& session, const juce::ValueTree& preset)
{
    const auto file =
        ProjectHandler::getUserPresetDirectory (session.plugin.getMainController().getProjectInfo()).getChildFile ("Input.preset");

    if (writePresetFile (preset, file).failed())
        std::abort();

    const auto numLoads = session.numLoads;
    session.presets().loadUserPresetFile (file);

    if (readPresetFile (file).hasType ("Preset"))
        session.settle ([&] { return session.numLoads > numLoads; });

    file.deleteFile();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > 1024 * 1024)
        return 0;

    auto& session = getSession();
    restoreAndCompare (session, data, size);

    for (auto* binary : { &getBinaries().vst3, &getBinaries().vst2 })
        restoreInBinary (*binary, data, size);

    if (const auto tree = readValueTree (data, size); tree.hasType ("Preset") && fitsInXml (tree))
        loadAsPreset (session, tree);

    return 0;
}
