/*
 * Exercises a tree of sound processors: how it is stored and restored, who hears of changes, which
 * module types a chain accepts, and how processors are found and named. The tests build their
 * modules below the fixture's root with addGain and addModule, act on them, and compare ids,
 * attributes or stored text. Many expectations join ids or events into one string, so order counts
 * as much as content. Some notifications and deletions arrive only through the message loop, and
 * there the test pumps the loop until a condition holds before it checks the rest.
 */
#include "base/valuetree/Conversions.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/TreeFixture.h"
#include "core/processors/registry/Constrainers.h"
#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa::test
{
namespace
{
using ProcessorTree = TreeFixture;
using namespace ProcessorHelpers;

struct Watcher : Processor::DeleteListener
{
    // Keeps the type as text, so the record stays readable once the processor is gone.
    void processorDeleted (Processor* processor) override { deleted.add (processor->getType().toString()); }
    void updateChildEditorList (bool) override { ++numRebuilds; }

    juce::StringArray deleted;
    int numRebuilds = 0;
};

/** Counts its compilations. */
template <typename Base>
struct Scripted : Base
{
    using Base::Base;

    // Makes the chain treat the module as scripted, so joining a chain leads to recompile(), which
    // only counts here.
    bool hasScript() const override { return true; }
    void recompile() override { ++numCompiles; }

    int numCompiles = 0;
};

/** The item ids by name, through all sub-menus, in the order shown. */
std::vector<std::pair<juce::String, int>> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<std::pair<juce::String, int>> items;

    // The true makes the iterator enter sub-menus. It also stops at the entry that opens a
    // sub-menu, which is no module type and is dropped by the null test below.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().subMenu == nullptr)
            items.emplace_back (it.getItem().text, it.getItem().itemID);

    return items;
}
} // namespace

TEST_F (ProcessorTree, ATreeRestoresByTypeIdAndExportsTheSame)
{
    auto& effect = addGain ("Gain A");
    effect.setAttribute (0, 0.3f, juce::dontSendNotification);
    effect.setBypassed (true);
    addModule<Modulator> (effect.getChain(), "LFO", "Wobble").setIntensity (0.7f);
    addModule (root.getEffectChain(), "PolyphonicFilter", "Filter");
    addModule (root.getMidiProcessorChain(), "Transposer", "Up");

    auto& synth = addModule<ModulatorSynth> (addModule<Chain> (root, "SynthChain", "Inner"), "SineSynth", "Sine");
    synth.setBalance (-0.5f);
    synth.setIconColour (juce::Colours::red);
    synth.getMatrix().addConnection (0, 1);
    addModule (synth.getGainChain(), "SimpleEnvelope", "Envelope")
        .setAttribute (EnvelopeModulator::Monophonic, 1.0f, juce::dontSendNotification);
    addModule<Modulator> (synth.getPitchChain(), "Velocity", "Bend").setIsBipolar (false);
    root.setPackageName ("Package");

    // Taken before the second tree exists and compared as text below, so the order of keys and
    // children must survive the round trip as well as the values.
    const auto xml = root.exportAsValueTree().toXmlString();

    // A second controller gives a tree that shares no processor with the fixture's. Its test
    // modules are registered first, since modules are created from their type ids.
    TestController other;
    registerTestModules (other.getModuleRegistry());
    auto& copy = *other.getMainSynthChain();
    // Must vanish in the restore. If restoring only added to what is there, this effect would show
    // up in the second export.
    addModule (copy.getEffectChain(), "SimpleGain", "To be replaced");
    copy.restoreFromValueTree (juce::ValueTree::fromXml (xml));

    EXPECT_EQ (copy.exportAsValueTree().toXmlString(), xml);

    auto* restored = getFirstProcessorWithType<GainEffect> (&copy);
    ASSERT_NE (restored, nullptr);
    EXPECT_TRUE (restored->isBypassed());
    EXPECT_FLOAT_EQ (restored->gain, 0.3f);
    // The search starts at the restored effect, so this also proves that the modulator came back
    // inside the effect's own chain.
    EXPECT_FLOAT_EQ (getFirstProcessorWithType<SteadyModulator> (restored)->getIntensity(), 0.7f);
    EXPECT_FALSE (getFirstProcessorWithType<VelocityFollower> (&copy)->isBipolar());
    EXPECT_TRUE (getFirstProcessorWithType<PitchAsLevelSynth> (&copy)->getGainChain().hasMonophonicActivity());
}

TEST_F (ProcessorTree, TheStoredFormHasItsKeysInOrder)
{
    const auto format = juce::XmlElement::TextFormat().singleLine().withoutHeader();

    EXPECT_EQ (addModule (addGain ("Gain").getChain(), "LFO", "Wobble").exportAsValueTree().toXmlString (format),
               R"(<Processor Type="LFO" ID="Wobble" Bypassed="0" Intensity="1.0">)"
               R"(<EditorStates BodyShown="1" Visible="1" Solo="0"/><ChildProcessors/></Processor>)");

    juce::StringArray children;

    for (const auto& child : root.exportAsValueTree())
        children.add (child.getType().toString());

    EXPECT_EQ (children.joinIntoString (" "), "EditorStates ChildProcessors RoutingMatrix macro_controls MidiAutomation MPEData");
    // Four ids joined by blanks, the first of which, "Midi Processor", holds a blank itself. These
    // chains belong to the root and are there before a module is added.
    EXPECT_EQ (order (root), "Midi Processor GainModulation PitchModulation FX");
}

TEST_F (ProcessorTree, AnEntryThatCannotBeCreatedFailsTheRestore)
{
    auto& chain = root.getEffectChain();
    // Differs from the 0.5 expected after a failed restore, which shows whether stored values were
    // applied.
    addGain ("First").gain = 0.1f;
    addGain ("Second");
    addGain ("Third");
    const auto state = chain.exportAsValueTree();

    // Unknown, nameless, of another family, and known but without a creator.
    for (const auto* type : { "NoSuchEffect", "", "LFO", "Chorus" })
    {
        SCOPED_TRACE (type);
        auto damaged = state.createCopy();
        // Damages the middle one of three entries, so there is a good entry before it and another
        // after it.
        damaged.getChildWithName ("ChildProcessors").getChild (1).setProperty ("Type", type, nullptr);

        EXPECT_FALSE (chain.restoreChain (damaged.getChildWithName ("ChildProcessors")));
        chain.restoreFromValueTree (damaged);
        EXPECT_EQ (order (chain), "First");
        // A failed restore keeps what was created before the bad entry and nothing after it. First
        // is there, but with 0.5 and not its stored 0.1: values are not applied when a sibling
        // could not be created.
        EXPECT_EQ (chain.getChildProcessor (0)->getAttribute (0), 0.5f);
    }

    // The container has the right type, but its child is not a processor entry, and that is a
    // failure too.
    EXPECT_FALSE (chain.restoreChain ({ "ChildProcessors", {}, { juce::ValueTree ("Other") } }));
    EXPECT_TRUE (chain.restoreChain (state.getChildWithName ("ChildProcessors")));
    // An invalid tree counts as an empty chain and not as an error: the call succeeds and removes
    // the three effects restored just before.
    EXPECT_TRUE (chain.restoreChain ({}));
    EXPECT_EQ (chain.getNumChildProcessors(), 0);
}

TEST_F (ProcessorTree, MissingKeysRestoreAsZeroAndNotAsTheDefault)
{
    auto& synth = addModule<ModulatorSynth> (root, "SineSynth", "Sine");
    auto& envelope = addModule<EnvelopeModulator> (synth.getPitchChain(), "SimpleEnvelope", "Envelope");

    envelope.restoreFromValueTree (juce::ValueTree ("Processor"));
    EXPECT_FALSE (envelope.shouldRetrigger());
    // Polarity and intensity do not follow the zero rule. With no key stored, this envelope in a
    // pitch chain ends up bipolar with an intensity of 1.
    EXPECT_TRUE (envelope.isBipolar());
    EXPECT_EQ (envelope.getIntensity(), 1.0f);

    synth.restoreFromValueTree (juce::ValueTree ("Processor"));
    EXPECT_EQ (synth.getGain(), 0.0f);
    // The missing voice limit ends as 2 and not as 0, unlike the gain above.
    EXPECT_EQ (synth.getAttribute (ModulatorSynth::VoiceLimit), 2.0f);
}

TEST_F (ProcessorTree, TextStatesKeepTheIdAndDamagedOnesChangeNothing)
{
    auto &source = addGain ("Source"), &target = addGain ("Target");
    // An eighth has an exact binary form, so the round trip can be compared with EXPECT_EQ.
    source.gain = 0.125f;

    ASSERT_TRUE (restoreFromBase64State (&target, getBase64State (&source)));
    EXPECT_EQ (target.gain, 0.125f);
    EXPECT_EQ (target.getId(), "Target");

    // Four ways to fail: no text, text that is no state, a state cut short, and a well-formed tree
    // of the wrong type. The target must keep 0.125 after each of them.
    for (const auto& text : { juce::String(), juce::String ("rubbish"), getBase64State (&source).dropLastCharacters (20),
                              ValueTreeConversions::valueTreeToBase64 (juce::ValueTree ("Other")) })
    {
        EXPECT_FALSE (restoreFromBase64State (&target, text)) << text;
        EXPECT_EQ (target.gain, 0.125f);
    }

    // With the last argument set, this effect yields no text and takes none, even though the same
    // state was accepted above.
    EXPECT_TRUE (getBase64State (&source, true).isEmpty());
    EXPECT_FALSE (restoreFromBase64State (&target, getBase64State (&source), true));
}

TEST_F (ProcessorTree, ListenersHearChangesOnce)
{
    struct Listener : Processor::BypassListener, Processor::AttributeListener, Processor::OtherListener
    {
        // The 4 is the slot this listener waits on; the messages sent to other slots below must
        // not reach it.
        explicit Listener (Processor& processor) : OtherListener (&processor, 4) {}
        void bypassStateChanged (Processor* p, bool bypassed) override { heard.add (p->getId() + (bypassed ? " off" : " on")); }
        void onAttributeUpdate (Processor*, std::uint16_t index) override { heard.add ("attribute " + juce::String (index)); }
        void otherChange (Processor*) override { heard.add ("other"); }

        juce::StringArray heard;
    };

    Listener listener (root);
    root.addBypassListener (&listener, dispatch::DispatchType::sync);
    // Subscribes to attribute 1 alone, so the change of attribute 0 below stays unheard.
    listener.addToProcessor (root, std::array { 1 }, dispatch::DispatchType::sync);

    // Gives the output a value other than zero, so that the check below can show that bypassing
    // clears it.
    root.setOutputValue (1.0f);
    root.setBypassed (true, juce::sendNotificationSync);
    // Repeats the current state, which must not be announced again; the final string holds "off"
    // just once.
    root.setBypassed (true, juce::sendNotificationSync);
    EXPECT_EQ (root.getOutputValue(), 0.0f);

    root.setAttribute (0, 0.5f, juce::sendNotificationSync);
    root.setAttribute (1, 0.5f, juce::dontSendNotification);
    // The value is already 0.5 from the silent call before, yet the change is announced.
    // Attributes notify on request even when the value stays the same, while the repeated bypass
    // does not.
    root.setAttribute (1, 0.5f, juce::sendNotificationSync);

    // Slot 4 comes last, after three slots that must stay silent. A message let through from one
    // of those would add a further "other" to the string.
    for (const auto slot : { -1, 3, 5, 4 })
        root.sendOtherChangeMessage (slot);

    ASSERT_TRUE (pumpUntil ([&] { return listener.heard.contains ("other"); }));
    EXPECT_EQ (listener.heard.joinIntoString (", "), "Master Chain off, attribute 1, other");
}

TEST_F (ProcessorTree, RebuildRequestsCoalesceAndDeletionsAreAnnounced)
{
    auto& effect = addGain ("Gain");
    auto& modulator = addModule (effect.getChain(), "LFO", "Wobble");
    Watcher above, below;
    root.addDeleteListener (&above);
    effect.addDeleteListener (&below);
    modulator.addDeleteListener (&below);

    // Sends the requests from another thread and joins it at once, so the four of them are made
    // before the message loop is pumped.
    std::jthread (
        [&]
        {
            effect.sendRebuildMessage();
            root.sendRebuildMessage();
            modulator.sendRebuildMessage();
            root.sendRebuildMessage();
        })
        .join();

    EXPECT_TRUE (modulator.isRebuildMessagePending());
    ASSERT_TRUE (pumpUntil ([&] { return ! modulator.isRebuildMessagePending(); }));
    // Four requests from three processors end in two calls on the root's listener. The listener on
    // the effect and the modulator gets none, although both sent a request: rebuilds are reported
    // at the root.
    EXPECT_EQ (above.numRebuilds, 2);
    EXPECT_EQ (below.numRebuilds, 0);

    root.getEffectChain().getHandler()->remove (&effect);
    // Removing the effect takes its modulator along, and the parent is announced before its child.
    // Neither reference may be used from here on.
    EXPECT_EQ (below.deleted.joinIntoString (" "), "SimpleGain LFO");
}

TEST_F (ProcessorTree, HandlersTellTheirListenersAndRefuseStrangers)
{
    struct Listener : Chain::Handler::Listener
    {
        void processorChanged (EventType event, Processor* p) override
        {
            // The processor can be null, as for the event that clear() sends, and then the number
            // stands alone.
            heard.add (juce::String ((int) event) + (p != nullptr ? p->getId() : ""));
        }
        juce::StringArray heard;
    } listener;

    auto& chain = root.getGainChain();
    auto& handler = *chain.getHandler();
    handler.addListener (&listener);
    // Set before modules are added, so that they have a state to take over from the chain.
    root.setIsOnAir (true);

    auto& first = addModule (chain, "LFO", "A");
    // The last argument names the sibling to insert before. The root is not in this chain, so B
    // goes to the end; C names A and lands in front of it, which gives "C A B".
    const juce::WeakReference<Processor> second = &addModule (chain, "LFO", "B", &root);
    const juce::WeakReference<Processor> third = &addModule (chain, "LFO", "C", &first);
    EXPECT_EQ (order (chain), "C A B");
    // A gain chain takes modulators, so the effect is refused with null. No event is logged for
    // it, nor for the release of a processor that is not in the chain.
    EXPECT_EQ (handler.add (std::make_unique<GainEffect> (&controller, "Effect")), nullptr);
    EXPECT_EQ (handler.release (&root), nullptr);
    EXPECT_TRUE (first.isOnAir());

    first.setBypassed (true);
    EXPECT_FALSE (handler.release (&first)->isOnAir());
    handler.clear();

    // Three additions log 0, the bypass and release of A log 2 and 1, and clear() sends a single 3
    // without a processor rather than one event for B and one for C.
    EXPECT_EQ (listener.heard.joinIntoString (" "), "0A 0B 0C 2A 1A 3");
    EXPECT_EQ (handler.getProcessor (0), nullptr);
    EXPECT_TRUE (second == nullptr && third == nullptr);
    EXPECT_FALSE (chain.hasActiveModulators());
}

TEST_F (ProcessorTree, ScriptedModulesCompileAsTheyJoinAChainUnlessAPresetIsBeingBuilt)
{
    const auto addTo = [] (Chain& chain, auto module)
    {
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty. It
        // stays valid afterwards because the chain now owns the module.
        auto* added = module.get();
        EXPECT_EQ (chain.getHandler()->add (std::move (module)), added);
        return added->numCompiles;
    };

    for (const auto building : { false, true })
    {
        controller.setBuildingModules (building);
        // Joining compiles once in normal use and not at all while modules are being built.
        const auto expected = building ? 0 : 1;
        EXPECT_EQ (addTo (root.getGainChain(), std::make_unique<Scripted<SteadyModulator>> (&controller, "M", ModulationMode::GainMode)),
                   expected);
        EXPECT_EQ (addTo (root.getEffectChain(), std::make_unique<Scripted<GainEffect>> (&controller, "E")), expected);
    }

    // The loop ends with the building flag on, and the controller is used beyond this test body.
    controller.setBuildingModules (false);
}

TEST_F (ProcessorTree, ModulatorsShowTheIconOfTheirFamilyThatTheScreenGives)
{
    // Read before an icon source is set, so this is the built-in symbol.
    const auto fallback = addModule (root.getGainChain(), "LFO", "Steady").getSymbol();
    EXPECT_FALSE (fallback.isEmpty());

    controller.getModuleRegistry().setIconSource (
        [] (const juce::String& name)
        {
            juce::Path icon;
            // Encodes the requested name in the icon's width. The three names below have 21, 22
            // and 8 characters, so a mix-up between the families would show.
            icon.addRectangle (0.0f, 0.0f, (float) name.length(), 1.0f);
            return icon;
        });

    for (const auto& [type, name] : { std::pair { "Velocity", "voice-start-modulator" }, std::pair { "LFO", "time-variant-modulator" },
                                      std::pair { "SimpleEnvelope", "envelope" } })
    {
        const auto symbol = addModule (root.getGainChain(), type, type).getSymbol().getBounds();
        EXPECT_EQ (symbol.getWidth(), (float) juce::String (name).length()) << type;
    }

    // The chain has an icon from the source as well, as wide as the one for "envelope".
    EXPECT_EQ (root.getGainChain().getSymbol().getBounds().getWidth(), 8.0f);
}

TEST_F (ProcessorTree, ResetEmptiesTheRootAndLeavesItOnAir)
{
    root.setIsOnAir (true);
    // A weak reference turns null when the effect is deleted, which may happen only after reset()
    // has returned; hence the pumping below.
    const juce::WeakReference<Processor> effect = &addGain ("Gain");
    addModule (root, "SineSynth", "Sine");
    root.getMatrix().setNumSourceChannels (4);
    root.setGain (0.1f);

    root.reset();

    ASSERT_TRUE (pumpUntil ([&] { return effect == nullptr; }));
    // The root's own four chains survive; only what was added to them or to the root goes.
    EXPECT_EQ (root.getNumChildProcessors(), 4);
    EXPECT_EQ (root.getMatrix().getNumSourceChannels(), 2);
    EXPECT_EQ (root.getGain(), 1.0f);
    EXPECT_EQ (root.getAttribute (ModulatorSynth::VoiceLimit), 64.0f);
    // A module takes over the state of the tree it joins, so this shows that the root is still on
    // air after the reset.
    EXPECT_TRUE (addGain ("Next").isOnAir());
}

//==============================================================================
TEST_F (ProcessorTree, TypeIndexesAreFixedWhateverIsRegistered)
{
    // Chain, type id, expected index and number of types the factory knows. The id must match to
    // the letter: "Hardcoded Master FX" has index 22 among 25, while the spelling without blanks
    // gives -1.
    const std::tuple<Chain*, const char*, int, size_t> cases[] {
        { &root, "SynthGroup", 8, 13 },
        { &root.getEffectChain(), "Hardcoded Master FX", 22, 25 },
        { &root.getEffectChain(), "HardcodedMasterFX", -1, 25 },
        { &root.getGainChain(), "LFO", 8, 22 },
        { &root.getGainChain(), "SimpleEnvelope", 15, 22 },
        { &root.getMidiProcessorChain(), "Arpeggiator", 11, 12 },
    };

    for (const auto& [chain, type, index, count] : cases)
    {
        const auto& factory = *chain->getFactoryType();
        EXPECT_EQ (factory.getProcessorTypeIndex (type), index) << type;
        EXPECT_EQ (factory.getTypeNames().size(), count) << type;
        // Valid indexes run from 0 to count - 1, so the count itself is the first one beyond the
        // end. Both ends give null.
        EXPECT_EQ (factory.createProcessor ((int) count, "Beyond"), nullptr);
        EXPECT_EQ (factory.createProcessor (-1, "Before"), nullptr);
    }

    auto& envelope = addModule<Modulator> (root.getPitchChain(), "SimpleEnvelope", "Envelope");
    // The mode comes from the chain: the pitch chain makes its modulators in pitch mode.
    EXPECT_EQ (envelope.getMode(), ModulationMode::PitchMode);
    EXPECT_EQ (envelope.getVoiceAmount(), 256);
    EXPECT_EQ (envelope.getName(), "Simple Envelope");
    EXPECT_FALSE (envelope.getSymbol().isEmpty());
    EXPECT_EQ (addModule (root, "SendContainer", "Send").getAttribute (ModulatorSynth::VoiceLimit), 2.0f);
}

TEST_F (ProcessorTree, ConstrainersNarrowWhatIsOfferedAndAreHandedDown)
{
    const auto& effects = *root.getEffectChain().getFactoryType();
    EXPECT_FALSE (effects.allowType ("StereoFX"));
    EXPECT_TRUE (effects.allowType ("PolyphonicFilter"));
    // The constrainer leaves 22 of the 25 types this factory knows.
    EXPECT_EQ (effects.getNumProcessors(), 22);
    // Indexes count through the full list, so StereoFX keeps its 4 even where it is not allowed.
    // Narrowing the offer must not shift them.
    EXPECT_EQ (effects.getProcessorTypeIndex ("StereoFX"), 4);
    EXPECT_EQ (addGain ("Gain").getChain().getFactoryType()->getNumProcessors(), 7);

    auto& child = addModule<ModulatorSynth> (root, "SineSynth", "Sine");
    // Joining a group changes what the child's effect chain offers. Five types remain, among them
    // StereoFX, which the root's own effect chain refuses.
    child.setGroup (&root);
    juce::StringArray allowed;

    for (const auto& entry : child.getEffectChain().getFactoryType()->getAllowedTypes())
        allowed.add (entry.type.toString());

    EXPECT_EQ (allowed.joinIntoString (" "), "PolyphonicFilter StereoFX PolyScriptFX PolyshapeFX HardcodedPolyphonicFX");
}

TEST_F (ProcessorTree, AConstrainerHandedDownReachesEveryModulatorChainBelowAndNoOtherChain)
{
    /** A modulator with a modulation chain of its own, as an envelope has for its attack time. */
    struct Chained : Plain<TimeVariantModulator>
    {
        // Passes itself off as an LFO, a type that modulator chains accept.
        Chained (MainController* controller, const juce::String& id) : Plain ("LFO", controller, id, Mode::GainMode)
        {
            modChains.add ({ this, id + " Inner" });
        }

        int getNumInternalChains() const override { return 1; }
        int getNumChildProcessors() const override { return 1; }
        // The inner chain is reported as a child too, so a walk down the tree can reach it and the
        // modulators inside.
        Processor* getChildProcessor (int index) const override { return index == 0 ? modChains.getChain (0) : nullptr; }
        void calculateBlock (int, int) override {}
        void handleVexaEvent (const VexaEvent&) override {}

        ModChainList modChains;
    };

    struct Strict final : FactoryType::Constrainer
    {
        bool allowType (const juce::Identifier&) const override { return false; }
        juce::String getDescription() const override { return "none"; }
    };

    const auto add = [this] (ModulatorChain& chain, const juce::String& id) -> Chained&
    { return dynamic_cast<Chained&> (*chain.getHandler()->add (std::make_unique<Chained> (&controller, id), nullptr)); };

    auto& synth = addModule<ModulatorSynth> (root, "SineSynth", "Sine");
    auto& inGain = add (synth.getGainChain(), "A");
    // Nested on purpose: the gain chain holds A, A's inner chain holds B, and B has an inner chain
    // again. The constrainer has to travel through two levels of modulators to get there.
    auto& below = add (*inGain.modChains.getChain (0), "B");
    auto& inPitch = add (synth.getPitchChain(), "C");

    // Kept for comparison by pointer, as these two chains must still hold the very same
    // constrainer afterwards.
    const auto midiBefore = synth.getMidiProcessorChain().getFactoryType()->getConstrainer();
    const auto effectsBefore = synth.getEffectChain().getFactoryType()->getConstrainer();
    const FactoryType::Constrainer::Ptr strict = std::make_shared<Strict>();
    synth.setConstrainerForAllInternalChains (strict);

    // The synth's two modulator chains and the inner chains of A, B and C. They share one
    // constrainer object, not copies of it.
    for (const auto* chain : { &synth.getGainChain(), &synth.getPitchChain(), inGain.modChains.getChain (0), below.modChains.getChain (0),
                               inPitch.modChains.getChain (0) })
        EXPECT_EQ (chain->getFactoryType()->getConstrainer(), strict) << chain->getId();

    EXPECT_EQ (synth.getMidiProcessorChain().getFactoryType()->getConstrainer(), midiBefore);
    EXPECT_EQ (synth.getEffectChain().getFactoryType()->getConstrainer(), effectsBefore);

    synth.setConstrainerForAllInternalChains (nullptr);
    EXPECT_EQ (below.modChains.getChain (0)->getFactoryType()->getConstrainer(), nullptr) << "a null one clears them";
}

TEST_F (ProcessorTree, MenuIdsLeadBackToTheAllowedTypes)
{
    for (Chain* chain : std::initializer_list<Chain*> { &root, &root.getEffectChain(), &root.getGainChain(), &root.getPitchChain(),
                                                        &root.getMidiProcessorChain() })
    {
        juce::PopupMenu menu;
        const auto allowed = chain->getFactoryType()->getAllowedTypes();
        // The return value is the next free id. Starting at 100 with n allowed types, the menu
        // uses 100 to 99 + n and returns 100 + n.
        EXPECT_EQ (chain->getFactoryType()->fillPopupMenu (menu, 100), 100 + (int) allowed.size());

        const auto items = itemsOf (menu);
        ASSERT_EQ (items.size(), allowed.size());
        // Pairs compare by name first. The menus of the root, its effects and its gain chain read
        // alphabetically, those of the pitch and MIDI chains do not, so a position in the menu
        // says nothing about the type.
        EXPECT_EQ (std::is_sorted (items.begin(), items.end()), chain != &root.getPitchChain() && chain != &root.getMidiProcessorChain());

        // An item's id minus the first id is the index into the allowed types, wherever the item
        // is shown. With a first id of 100, item 103 is allowed[3].
        for (const auto& [name, itemId] : items)
            EXPECT_EQ (allowed.at ((size_t) itemId - 100).name, name);
    }
}

//==============================================================================
TEST_F (ProcessorTree, WalksGoDepthFirstAndSkipWhatWasDeletedMeanwhile)
{
    auto& first = addGain ("A");
    auto& modulator = addModule (first.getChain(), "LFO", "A1");
    auto& second = addGain ("B");
    auto& third = addGain ("C");

    // The start itself comes first, then each child followed by what lies below it, before the
    // next sibling.
    EXPECT_EQ (getIdsOfType<Processor> (&root.getEffectChain()).joinIntoString (","),
               "FX,A,Gain Modulation,A1,B,Gain Modulation,C,Gain Modulation");
    // The list opens with a blank entry and leaves out the processor asked about, B, as well as
    // the chains.
    EXPECT_EQ (getListOfAllConnectableProcessors (&second).joinIntoString (","), " ,Master Chain,A,A1,C");
    EXPECT_EQ (findProcessorWithId (&root, "A1"), &modulator);
    EXPECT_EQ (findProcessorWithId (&root, "a1"), nullptr);
    EXPECT_EQ (ProcessorIterator<> (nullptr).getNext(), nullptr);

    // The first pass runs with the parent pointer set, the second after it was cleared. The
    // answers must be the same, so the parent has to be found from the tree as well.
    for (int pass = 0; pass < 2; ++pass)
    {
        EXPECT_EQ (findParentProcessorInTree (&modulator, false), &first.getChain());
        // With true, the search passes over the modulator chain and the effect and ends at the
        // synth that holds them.
        EXPECT_EQ (findParentProcessorInTree (&modulator, true), &root);
        EXPECT_EQ (findParentProcessorInTree (&root, true), nullptr);
        modulator.setParentProcessor (nullptr);
    }

    ProcessorIterator<GainEffect> walk (&root);
    EXPECT_EQ (walk.getNext(), &first);
    // Deletes B while the walk stands on A. The walk was set up when B still existed, so it must
    // notice the deletion and go on to C.
    root.getEffectChain().getHandler()->remove (&second);
    EXPECT_EQ (walk.getNext(), &third);
    EXPECT_EQ (walk.getNext(), nullptr);
}

TEST_F (ProcessorTree, ParametersAreFoundByName)
{
    // Bypass is known without a processor; other names need one, and without it give noParameter.
    EXPECT_EQ (getParameterIndexForId (nullptr, "Bypass"), bypassParameter);
    EXPECT_EQ (getParameterIndexForId (nullptr, "Gain"), noParameter);
    EXPECT_EQ (getParameterIndexForId (&root, "VoiceLimit"), 2);
    EXPECT_EQ (getParameterNameForAutomation (&root, 1), "Balance");
    EXPECT_TRUE (root.getIdentifierForParameterIndex (4).isNull());
    // The root's id, "Master Chain", contains a blank and so cannot be an identifier.
    // GainModulation can.
    EXPECT_TRUE (root.getIDAsIdentifier().isNull());
    EXPECT_TRUE (root.getGainChain().getIDAsIdentifier().isValid());
}

TEST_F (ProcessorTree, CreatedModulesGetIdsThatNoOtherHas)
{
    // An index of -1 adds to the given processor itself; other values choose one of its child
    // chains.
    auto* first = createProcessorInChain (&root, "SineSynth", -1);
    auto* second = createProcessorInChain (&root, "SineSynth", -1);
    EXPECT_EQ (first->getId(), "SineSynth1");
    EXPECT_EQ (second->getId(), "SineSynth2");
    // A new synth arrives with an envelope in its gain chain, numbered like the others to keep its
    // id unique.
    EXPECT_EQ (order (*second->getChildProcessor (ModulatorSynth::GainModulation)), "DefaultEnvelope2");

    root.getHandler()->remove (first);
    // SineSynth1 is free again by now, but its number is not given out a second time while
    // SineSynth2 exists.
    EXPECT_EQ (createProcessorInChain (&root, "SineSynth", -1)->getId(), "SineSynth3");

    // Three refusals, each with null: a synth in a modulator chain, a child index that does not
    // exist, and a modulator placed directly in a SineSynth.
    EXPECT_EQ (createProcessorInChain (&root, "SineSynth", ModulatorSynth::GainModulation), nullptr);
    EXPECT_EQ (createProcessorInChain (&root, "LFO", 99), nullptr);
    EXPECT_EQ (createProcessorInChain (second, "LFO", -1), nullptr);

    auto* modulator = getOrCreateGlobalModulator (second, "LFO", "Shared", ModulatorSynth::PitchModulation);
    ASSERT_NE (modulator, nullptr);
    // The second call finds the modulator by its id and returns it instead of adding another.
    EXPECT_EQ (getOrCreateGlobalModulator (second, "LFO", "Shared", ModulatorSynth::PitchModulation), modulator);
}
TEST_F (ProcessorTree, UniqueNamesCutTheTrailingNumberAsItReads)
{
    // Takes the stem "Gain", which is why Gain12 becomes Gain2 below, while stems not in use get a
    // 0.
    addGain ("Gain1");

    // The stem is cut at the last place where the trailing number's text stands; a number past the int's range reads
    // as the end of that range.
    const std::pair<const char*, const char*> cases[] = {
        { "Gain12", "Gain2" },
        { "Echo007", "Echo000" },
        { "x99999999999", "x999999999990" },
        { "Delay12147483647", "Delay10" },
        { "Plain", "Plain0" },
    };

    auto& probe = addGain ("Probe");

    // Echo007 reads as 7, so only the last digit is cut and "Echo00" gets a 0. The eleven nines
    // read as 2147483647, which does not occur in the name; nothing is cut and the 0 is appended.
    // Delay12147483647 reads as the same limit, but there the text does occur, after "Delay1", and
    // the result is Delay10.
    for (const auto& [name, expected] : cases)
        EXPECT_EQ (FactoryType::getUniqueName (&probe, name), expected) << name;
}
} // namespace vexa::test
