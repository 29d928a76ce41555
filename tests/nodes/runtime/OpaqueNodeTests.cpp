/*
 * Tests a holder that can keep a node of any type, and the voice, buffer and factory code around
 * it. Level is a small probe node: it logs prepare, reset and destruction in the shared diary, and
 * writes its value into a sample, which levelOf reads back for one voice. Scopes opened on the
 * fixture's voice handler decide which voices a setter reaches. Later tests fill the same holder
 * through factories, once from types registered in the host and once from a table of exported
 * functions.
 */
#include "nodes/runtime/factory/DynamicLibraryHostFactory.h"
#include "nodes/runtime/factory/StaticLibraryHostFactory.h"
#include "nodes/runtime/properties/NodePropertyRegistry.h"
#include "nodes/runtime/voices/IllegalPoly.h"
#include "nodes/runtime/voices/PolyData.h"
#include "support/TemporaryFolder.h"
#include "support/Threads.h"

#include <gmock/gmock.h>

namespace nodalis
{
namespace
{
using plyx::Types::PolyHandler;
using ::testing::ElementsAre;
using DataType = plyx::ExternalData::DataType;

std::vector<std::string> diary;

/** Writes its level into the first sample. */
template <int NumVoices>
struct Level : VexaDspBase
{
    static constexpr NodeTraits traits { .id = "level", .numDataObjects = { .tables = 2 }, .isPoly = NumVoices > 1 };

    ~Level() { diary.push_back ("destroyed " + std::to_string (NumVoices)); }

    void createParameters (NodeParameterDataList& list) { list.add<&Level::set> (this, { .name = "Level" }); }

    void set (double value)
    {
        // Outside a voice scope this loop covers all voices, inside one only the active voice, so
        // the setter needs no voice index.
        for (auto& level : levels)
            level = (float) value;
    }

    void prepare (const PrepareSpecs& specs)
    {
        levels.prepare (specs);
        diary.push_back ("prepared");
    }

    void reset() noexcept { diary.push_back ("reset"); }
    void processFrame (Frame frame) noexcept { frame[0] = levels.get(); }

    PolyData<float, NumVoices> levels;
};

struct Opaque : ::testing::Test
{
    // GoogleTest builds a fixture for each test, so entries written while the last node was
    // destroyed do not leak into the next.
    Opaque() { diary.clear(); }

    // No test sets a level of -1, so that result means the node left the frame untouched.
    float levelOf (int voice)
    {
        const PolyHandler::VoiceScope scope (handler, voice);
        auto sample = -1.0f;
        node.processFrame ({ &sample, 1 });
        return sample;
    }

    // Declared before the node and so destroyed after it, because a prepared node is given a
    // pointer to this handler.
    PolyHandler handler { true };
    OpaqueNode node;
};

TEST_F (Opaque, DestroysEachNodeOnceAsItIsRefilled)
{
    // Tells whether an address lies in the holder's own bytes: a Level<1> does, while 256 voices
    // are stored outside it.
    const auto isInside = [] (const OpaqueNode& holder, const void* p) { return p >= &holder && p < &holder + 1; };

    {
        OpaqueNode holder;
        EXPECT_TRUE (isInside (holder, &holder.create<Level<1>>()));
        EXPECT_FALSE (isInside (holder, &holder.create<Level<256>>()));
        EXPECT_TRUE (holder.getTraits().isPoly);
        EXPECT_EQ (holder.getParameters().size(), 1);

        holder.create<Level<1>>();
        holder.prepare ({});
    }

    EXPECT_THAT (diary, ElementsAre ("destroyed 1", "destroyed 256", "prepared", "reset", "destroyed 1"));
}

TEST_F (Opaque, DoesNothingOnceEmptied)
{
    node.create<Level<1>>();
    node.callDestructor();
    // The holder is empty by now, so the second call must not destroy the node again, and the
    // calls after it do nothing.
    node.callDestructor();
    node.prepare ({});

    double value = 0.0;
    EXPECT_FALSE (node.handleModulation (value));
    EXPECT_EQ (levelOf (0), -1.0f);
    EXPECT_EQ (node.getParameters().size(), 0);
    EXPECT_THAT (diary, ElementsAre ("destroyed 1"));
}

TEST_F (Opaque, ASetterInsideAVoiceChangesOnlyThatVoice)
{
    node.create<Level<256>>();
    node.prepare ({ 44100.0, 64, 1, &handler });
    const auto set = node.getParameters()[0].callback;

    // With no scope open this writes all 256 voices; the call inside the scope then replaces only
    // voice 3, which ends at 0.5 while the others keep 0.25.
    set (0.25);

    {
        const PolyHandler::VoiceScope scope (handler, 3);
        set (0.5);
    }

    for (int voice = 0; voice < 256; ++voice)
        ASSERT_EQ (levelOf (voice), voice == 3 ? 0.5f : 0.25f) << voice;
}

TEST_F (Opaque, AKnobReachesEveryVoiceWhileOneIsRendered)
{
    node.create<Level<256>>();
    node.prepare ({ 44100.0, 64, 1, &handler });
    const auto set = node.getParameters()[0].callback;
    const PolyHandler::VoiceScope scope (handler, 3);

    // A scope binds only the thread that opened it, so this call reaches voice 255 although voice
    // 3 is open here. On this thread AllVoicesScope is needed for that.
    vexa::test::runOnThreads (1, [&] (int) { set (0.75); });
    EXPECT_EQ (levelOf (255), 0.75f);

    {
        const PolyHandler::AllVoicesScope all (handler);
        set (1.0);
    }

    EXPECT_EQ (levelOf (255), 1.0f);
    EXPECT_EQ (handler.getVoiceIndex(), 3);
}

TEST_F (Opaque, AMonophonicNetworkUsesOnlyTheFirstVoice)
{
    PolyHandler disabled (false);
    PolyData<int, 256> data;
    EXPECT_EQ (data.end() - data.begin(), 256);

    // Until now the range spans all 256 values. A disabled handler narrows it to the first, and
    // the scope for voice 7 does not move it.
    data.prepare ({ .polyHandler = &disabled });
    const PolyHandler::VoiceScope scope (disabled, 7);
    EXPECT_EQ (data.begin(), &data.getFirst());
    EXPECT_EQ (data.end() - data.begin(), 1);
}

TEST (ProcessData, ChunksCarryTheirOwnEvents)
{
    std::array<float, 100> samples {};
    const std::array channels { samples.data() };
    std::array<vexa::VexaEvent, 3> events;
    events[1].setTimestamp (40);
    events[2].setTimestamp (64);

    juce::String seen;

    // The event at 40 falls into the chunk from 32 and appears there at 40 - 32 = 8. The one at 64
    // belongs to the chunk that starts there, and the last chunk has the 4 samples left after 96.
    ProcessDataDyn { channels, 100, events }.forEachChunk (32,
                                                           [&] (const ProcessDataDyn& chunk)
                                                           {
                                                               seen << " " << (int) (chunk[0].data() - samples.data()) << "+"
                                                                    << chunk.numSamples;

                                                               for (const auto& event : chunk.events)
                                                                   seen << "@" << event.getTimestamp();
                                                           });

    EXPECT_EQ (seen, " 0+32@0 32+32@8 64+32@0 96+4");
    // Chunk time must not stay in the caller's events.
    EXPECT_EQ (events[1].getTimestamp(), 40);
}

//==============================================================================
TEST_F (Opaque, AFactoryMakesThePolyphonicFormOnlyWhereThereIsOne)
{
    // Indices follow the order of registration, so 0 has only a single-voice form, 1 also has a
    // polyphonic one, and 2 is out of range.
    dll::StaticLibraryHostFactory factory;
    factory.registerNode<Level<1>>();
    factory.registerPolyNode<Level<1>, wrap::illegal_poly<Level<1>>>();

    EXPECT_EQ (factory.getNumDataObjects (0, DataType::Table), 2);
    EXPECT_EQ (factory.getNumDataObjects (0, DataType::None), 0);
    EXPECT_EQ (factory.getNodeId (2), "");
    EXPECT_FALSE (factory.initOpaqueNode (node, 2, false));
    EXPECT_TRUE (node.isEmpty());

    ASSERT_TRUE (factory.initOpaqueNode (node, 0, true));
    EXPECT_FALSE (node.getTraits().isPoly || node.canBePolyphonic);

    // The node is compiled into the host, so the holder destroys it, as it is refilled here.
    factory.deInitOpaqueNode (node);
    EXPECT_FALSE (node.isEmpty());
    EXPECT_TRUE (diary.empty());

    // The polyphonic form lists the wrapped node's parameters but leaves frames alone and throws
    // on prepare.
    ASSERT_TRUE (factory.initOpaqueNode (node, 1, true));
    EXPECT_THAT (diary, ElementsAre ("destroyed 1"));
    EXPECT_TRUE (node.getTraits().isPoly && node.canBePolyphonic);
    EXPECT_EQ (node.getParameters()[0].getName(), "Level");
    EXPECT_EQ (levelOf (0), -1.0f);
    EXPECT_THAT ([&] { node.prepare ({}); }, ::testing::Throws<Error> (::testing::Eq (Error { ErrorCode::PolyphonicNotAllowed })));
}

dll::ProjectDll::Ptr makeLibrary (const juce::String& missingExport)
{
    const auto create = [] (OpaqueNode* node, int, bool)
    {
        node->create<Level<1>>();
        return node->canBePolyphonic = true;
    };

    const std::map<juce::String, void*> exports { { "getNumNodes", (void*) +[] { return 1; } },
                                                  { "getNodeId", (void*) +[] (int, char* text, size_t size)
                                                    { juce::String ("loaded").copyToUTF8 (text, size); } },
                                                  { "initOpaqueNode", (void*) +create },
                                                  { "deInitOpaqueNode", (void*) +[] (OpaqueNode* node) { node->callDestructor(); } },
                                                  { "getNumDataObjects", (void*) +[] (int, int type) { return type; } },
                                                  { "getError", (void*) +[] { return Error { ErrorCode::BufferReused }; } },
                                                  { "clearError", (void*) +[] {} },
                                                  { "isThirdPartyNode", (void*) +[] (int) { return true; } },
                                                  { "getHash", (void*) +[] (int) { return 42; } },
                                                  { "getWrapperType", (void*) +[] (int) { return 1; } },
                                                  { "getDllVersionCounter", (void*) +[] { return dll::ProjectDll::versionCounter; } } };

    // Any name other than the withheld one must be in the table, since at() throws for an unknown
    // key. The lookup refers to locals, so ProjectDll has to finish with it in its constructor.
    return new dll::ProjectDll ([&] (const juce::String& name) { return name == missingExport ? nullptr : exports.at (name); });
}

TEST_F (Opaque, ALoadedLibraryIsForwardedTo)
{
    const NodePropertyRegistry::Handle registry;
    dll::DynamicLibraryHostFactory factory (makeLibrary ({}));

    EXPECT_EQ (factory.getNodeIds(), juce::StringArray ("loaded"));
    EXPECT_EQ (factory.getHash (0), 42);
    EXPECT_EQ (factory.getNumDataObjects (0, DataType::AudioFile), 2);
    EXPECT_EQ (factory.getError().code, ErrorCode::BufferReused);
    EXPECT_TRUE (factory.isThirdPartyNode (0));
    // The export says true for any index; the factory itself turns down index 1, as there is one
    // node.
    EXPECT_FALSE (factory.isThirdPartyNode (1));

    ASSERT_TRUE (factory.initOpaqueNode (node, 0, false));
    EXPECT_TRUE (registry->getNodeIds ("IsPolyphonic").contains ("loaded"));

    // The node has the slots that the library reports, which here are not those of the type that it made.
    const auto& slots = node.getTraits().numDataObjects;
    EXPECT_THAT ((std::array { slots.tables, slots.sliderPacks, slots.audioFiles, slots.filters, slots.displayBuffers }),
                 ElementsAre (0, 1, 2, 3, 4));

    // The library's own function destroys the node at once, unlike the static factory, which
    // leaves that to the holder.
    factory.deInitOpaqueNode (node);
    EXPECT_TRUE (node.isEmpty());
}

TEST_F (Opaque, ALibraryThatCannotBeUsedHasNoNodes)
{
    const vexa::test::TemporaryFolder folder;
    const dll::ProjectDll::Ptr absent = new dll::ProjectDll (folder / "absent"), incomplete = makeLibrary ("getHash");

    EXPECT_TRUE (absent->getErrorText().startsWith ("Can't find DLL file /"));
    EXPECT_TRUE (incomplete->getErrorText().startsWith ("DLL Version mismatch."));

    for (const auto& library : { absent, incomplete, dll::ProjectDll::Ptr() })
    {
        dll::DynamicLibraryHostFactory factory (library);
        EXPECT_EQ (factory.getNumNodes(), 0);
        // A library that failed to load gives 0, and a null one -1.
        EXPECT_EQ (factory.getHash (0), library != nullptr ? 0 : -1);
        EXPECT_FALSE (factory.initOpaqueNode (node, 0, false));
    }
}

TEST (NodePropertyRegistry, KeepsEachIdOnceWhileThreadsRegister)
{
    {
        const NodePropertyRegistry::Handle registry;

        vexa::test::runOnThreads (4,
                                  [] (int)
                                  {
                                      // Four threads register the same 200 ids, so 800 calls must
                                      // leave 200 entries.
                                      for (int i = 0; i < 200; ++i)
                                          polyphonic_base (("node" + std::to_string (i)).c_str());
                                  });

        EXPECT_EQ (registry->getNodeIds ("IsPolyphonic").size(), 200);
    }

    // The earlier handle is gone and took the ids with it.
    EXPECT_TRUE (NodePropertyRegistry::Handle()->getNodeIds ("IsPolyphonic").isEmpty());
}
} // namespace
} // namespace nodalis
