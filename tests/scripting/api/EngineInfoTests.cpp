/*
 * Checks the script calls that report on or adjust their surroundings: time and pitch conversions,
 * uptime, tempo, the host's play head and latency, engine settings, macros, and lookups of
 * modules, data slots and networks. A test compiles a script, runs expressions in it, and compares
 * the printed results or the controller's own state. Globals and settings persist between the rows
 * of a table, so some rows depend on those above them. Failing calls may leave soft errors, which
 * takeSoftErrors hands over and clears. Tests that change the tempo or the host's position render
 * a block before they read the result.
 */
#include "core/controller/automation/MacroControlBroadcaster.h"
#include "core/controller/automation/MacroManager.h"
#include "core/controller/automation/MidiControllerAutomationHandler.h"
#include "modules/synths/WavetableSynth.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/StubPlugin.h"

namespace vexa::test
{
using EngineInfo = ScriptFixture;

// At 120 bpm and 44100 Hz a quarter lasts 60000 / 120 = 500 ms, or 22050 samples. Tempo indices
// run from 0 to 18; 19 and -1 have no name and count as a quarter, while 0 lasts four quarters.
// Index 9 gives 500 / 3 ms, compared with the double that a float of that value widens to. A tempo
// of 0 is replaced by the default, but -120 is used as it is and gives a negative length.
TEST_F (EngineInfo, ConvertsTimeTempoPitchAndLevelAtTheDefaultTempo)
{
    compile ("");

    // The ratio 2.0 comes back as 1200, in hundredths of a semitone, while the reverse call takes
    // 12 whole semitones for the same octave. Note names put C3 at 60, are written with sharps,
    // and are looked up by exact spelling, so 'c3' and 'Db3' give -1. Levels stop at -100 dB: a
    // gain of 0.000001 would be -120 dB but reads -100, and -100 dB turns back into a gain of
    // exactly 0.
    expectAfterRunning ({ { "Engine.getHostBpm()", "120.0" },
                          { "Engine.getSamplesForQuarterBeats(1)", "22050.0" },
                          { "[Engine.getMilliSecondsForTempo(19), Engine.getMilliSecondsForTempo(-1), Engine.getMilliSecondsForTempo(0)]",
                            "[500.0, 500.0, 2000.0]" },
                          { "Engine.getMilliSecondsForTempo(9) == 166.6666717529297", "true" },
                          { "[Engine.getTempoName(19), Engine.getTempoName(-1), Engine.getTempoName(18)]", "[Invalid, Invalid, 1/64T]" },
                          { "[Engine.getSamplesForQuarterBeatsWithTempo(1, 0), Engine.getSamplesForQuarterBeatsWithTempo(1, -120)]",
                            "[22050.0, -22050.0]" },
                          { "Engine.getQuarterBeatsForMilliSeconds(1000)", "2.0" },
                          { "Engine.getMilliSecondsForQuarterBeatsWithTempo(1, 60)", "1000.0" },
                          { "[Engine.getSamplesForMilliSeconds(1000), Engine.getMilliSecondsForSamples(441)]", "[44100.0, 10.0]" },
                          { "[Engine.getSemitonesFromPitchRatio(2.0), Engine.getPitchRatioFromSemitones(12)]", "[1200.0, 2.0]" },
                          { "[Engine.getFrequencyForMidiNoteNumber(69), Engine.getFrequencyForMidiNoteNumber(81)]", "[440.0, 880.0]" },
                          { "[Engine.getMidiNoteName(127), Engine.getMidiNoteName(60), Engine.getMidiNoteName(61), Engine.getMidiNoteName(0)]",
                            "[G8, C3, C#3, C-2]" },
                          { "[Engine.getMidiNoteName(128), Engine.getMidiNoteFromName('G8'), Engine.getMidiNoteFromName('c3'), "
                            "Engine.getMidiNoteFromName('Db3')]",
                            "[, 127, -1, -1]" },
                          { "[Engine.getGainFactorForDecibels(-100), Engine.getGainFactorForDecibels(0)]", "[0.0, 1.0]" },
                          { "[Engine.getDecibelsForGainFactor(0), Engine.getDecibelsForGainFactor(0.000001)]", "[-100.0, -100.0]" } });

    // Without separators the time has neither dashes nor colons. The value itself changes from run
    // to run, so the form is all that can be compared.
    const auto plain = evaluate ("Engine.getSystemTime(false)");
    EXPECT_FALSE (plain.containsAnyOf ("-:")) << plain;
    EXPECT_TRUE (evaluate ("Engine.getSystemTime(true)").contains (":"));
}

TEST_F (EngineInfo, CountsTheEventsPlaceInItsBlockIntoTheUptime)
{
    // The callback's body is set before the compile, which also declares the variable that it
    // writes to.
    setCallback (JavascriptMidiProcessor::onNoteOn, "inCallback = Engine.getUptime();");
    compile ("var inCallback = -1;");
    controller.render (64);

    VexaEvent note (VexaEvent::Type::NoteOn, 60, 100);
    note.setTimestamp (32);
    script->processVexaEvent (note);

    // Inside the callback the event's offset is added to the block's uptime: 32 / 44100 is about
    // 0.73 ms. Outside a callback there is no event, so the next check expects the plain uptime.
    // The tolerance is far below one sample, which lasts about 0.023 ms.
    EXPECT_NEAR (evaluate ("inCallback").getDoubleValue(), controller.getUptime() + 32.0 / 44100.0, 1.0e-9);
    EXPECT_NEAR (evaluate ("Engine.getUptime()").getDoubleValue(), controller.getUptime(), 1.0e-9);
}

TEST_F (EngineInfo, FollowsTheTempoOverride)
{
    compile ("");
    run ("Engine.setHostBpm(60);");
    controller.render (64);

    // Index 5 is a quarter: 60000 / 60 = 1000 ms.
    expectAfterRunning ({ { "Engine.getHostBpm()", "60.0" }, { "Engine.getMilliSecondsForTempo(5)", "1000.0" } });
    // A tempo of -1 lifts the override, and the default of 120 shows again after the next block.
    run ("Engine.setHostBpm(-1);");
    controller.render (64);
    EXPECT_EQ (evaluate ("Engine.getHostBpm()"), "120.0");
}

TEST_F (EngineInfo, ShowsTheHostsPositionInOneObject)
{
    // The object is fetched before the host has a position. The later comparison with it shows
    // that the same object is updated in place, so a script may keep what it got.
    compile ("const first = Engine.getPlayHead();");
    juce::AudioPlayHead::PositionInfo position;
    position.setBpm (90.0);
    position.setIsPlaying (true);
    position.setPpqPosition (8.0);
    controller.testHost.position = position;
    controller.testHost.hasPlayHead = true;
    controller.render (64);

    expectAfterRunning ({ { "const now = Engine.getPlayHead(); [now == first, now.bpm, now.isPlaying, now.ppqPosition >= 8]",
                            "[true, 90.0, true, true]" } });
}

TEST_F (EngineInfo, GivesTheControllersOneHostInformationObjectThroughRecompiles)
{
    // Returns the value itself instead of its printed form, so that the objects behind two calls
    // can be compared by address. It goes straight to the script engine and therefore takes the
    // script lock itself.
    const auto playHead = [this]
    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        return script->getScriptEngine()->evaluate ("Engine.getPlayHead()");
    };

    compile ("");
    const auto first = playHead();
    // Without this check two null pointers would pass the comparison below.
    ASSERT_NE (first.getDynamicObject(), nullptr);

    compile ("var recompiled = true;");
    // The first value still holds a reference to its object, so a new object cannot have been
    // given the same address by chance.
    EXPECT_EQ (playHead().getDynamicObject(), first.getDynamicObject());
}

TEST_F (EngineInfo, TellsTheHostOfANewLatencyAndExtendsTheTimeOut)
{
    /** A plug-in that plays nothing, and notes what it tells its host. */
    struct Plugin : StubPlugin, juce::AudioProcessorListener
    {
        // The plug-in listens to itself: a changed latency comes back through
        // audioProcessorChanged.
        Plugin() { addListener (this); }
        ~Plugin() override { removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails& details) override
        {
            // The same callback also reports other kinds of change, which must not be counted.
            if (details.latencyChanged)
                ++numLatencyChanges;
        }

        int numLatencyChanges = 0;
    };

    struct Host : TestHost
    {
        juce::AudioProcessor* getAudioProcessor() override { return &plugin; }
        Plugin plugin;
    } host;

    controller.setHost (&host);
    compile ("");

    // The second row sets the same latency again. It must read back as 256 without a second notice
    // to the host, so the count below stays at 1.
    expectAfterRunning ({ { "Engine.setLatencySamples(256); Engine.getLatencySamples()", "256" },
                          { "Engine.setLatencySamples(256); Engine.getLatencySamples()", "256" } });
    EXPECT_EQ (host.plugin.getLatencySamples(), 256);
    EXPECT_EQ (host.plugin.numLatencyChanges, 1);

    // The time limit is only kept: the engine's moment moves by what the script adds.
    auto& engine = *script->getScriptEngine();
    // Extending by 0 moves nothing and returns the present limit, which makes the call usable as a
    // getter before and after the script's own extension.
    const auto before = engine.extendTimeLimit (0);
    ASSERT_EQ (run ("Engine.extendTimeOut(1500);"), "");
    EXPECT_EQ (engine.extendTimeLimit (0) - before, 1500);

    // The controller holds a pointer to a local host, so it gets its usual one back before the
    // local is destroyed.
    controller.setHost (&controller.testHost);
}

TEST_F (EngineInfo, TellsWhereItRunsAndChangesTheEngineSettings)
{
    compile ("");

    // The rows build on each other. The pitch is held within 12 semitones either way: 24 becomes
    // 12 and the negative infinity of Math.log(0) becomes -12, while the NaN of Math.sqrt(-1) is
    // ignored and leaves -7 in place. The last pitch row sets -7 again for the check of the
    // controller's factor further down. A zoom of 3 is cut to 2, and 1.1 is compared with the
    // double that its float widens to.
    expectAfterRunning ({ { "Engine.getDeviceType()", "Desktop" },
                          { "Engine.getDeviceResolution()", "[0, 0, 1024, 768]" },
                          { "[Engine.isPlugin(), Engine.isVexa(), Engine.getNumPluginChannels()]", "[true, false, 2]" },
                          { "Engine.setGlobalPitchFactor(24); Engine.getGlobalPitchFactor()", "12.0" },
                          { "Engine.setGlobalPitchFactor(-7); Math.round(Engine.getGlobalPitchFactor() * 1000)", "-7000" },
                          { "Engine.setGlobalPitchFactor(Math.sqrt(-1)); Math.round(Engine.getGlobalPitchFactor() * 1000)", "-7000" },
                          { "Engine.setGlobalPitchFactor(Math.log(0)); Engine.getGlobalPitchFactor()", "-12.0" },
                          { "Engine.setGlobalPitchFactor(-7); Math.round(Engine.getGlobalPitchFactor() * 1000)", "-7000" },
                          { "Engine.setZoomLevel(3); Engine.getZoomLevel()", "2.0" },
                          { "Engine.setZoomLevel(1.1); Engine.getZoomLevel() == 1.100000023841858", "true" },
                          { "Engine.getSettingsWindowObject()", "null" },
                          { "Engine.getBufferSize()", "64" },
                          { "Engine.getLatencySamples()", "0" } });

    EXPECT_EQ (evaluate ("Engine.getName() + ' ' + Engine.getVersion()"), controller.getProjectInfo().productName + " 1.0.0");
#if JUCE_LINUX
    EXPECT_EQ (evaluate ("Engine.getOS()"), "LINUX");
#endif
    // The script works in semitones and the controller in ratios: -7 semitones are a factor of
    // about 0.667.
    EXPECT_DOUBLE_EQ (controller.getGlobalPitchFactor(), std::pow (2.0, -7.0 / 12.0));

    const auto info = evaluate ("Engine.getProjectInfo()");
    EXPECT_TRUE (info.contains ("Company: Tests") && info.contains ("VEXABuild: 3.6.2") && info.contains ("CompanyURL: ,")) << info;
    EXPECT_EQ (evaluate ("(function() { var n = 0; for (k in Engine.getSystemStats()) n++; return n; })()"), "14");

    // The left output's peak for 0, the right one's for any other number.
    controller.getMainSynthChain()->setDisplayValues ({ 0.1f, 0.5f, 0.2f, 0.25f });
    // Of the four values set above, the second and the fourth are the output peaks that come back
    // here.
    EXPECT_EQ (evaluate ("[0, 1, 5, -1].map(function(c) { return Engine.getMasterPeakLevel(c); })"), "[0.5, 0.25, 0.25, 0.25]");
}

TEST_F (EngineInfo, LimitsTheBlockSizeAndTheMinimumRate)
{
    compile ("");

    // The size is held between 16 and 64: 8 is raised to the lower end, and 4096 is cut to the
    // buffer size that the fixture runs with.
    run ("Engine.setMaximumBlockSize(8);");
    EXPECT_EQ (controller.getMaximumChunkSize(), 16);
    run ("Engine.setMaximumBlockSize(4096);");
    EXPECT_EQ (controller.getMaximumChunkSize(), 64);

    expectAfterRunning ({ { "Engine.setMinimumSampleRate(1000)", "false" }, { "Engine.setMinimumSampleRate(96000)", "true" } });
}

TEST_F (EngineInfo, NamesTheMacrosAndFindsTheLearnedControllers)
{
    compile ("");
    auto& macros = *controller.getMacroManager().getMacroChain();
    // Macros count from 0 here and from 1 in scripts, so this is the script's macro 1.
    macros.getMacroControlData (0)->setMacroName ("Drive");

    // Both ends lie outside the range, and each of the two calls adds an error of its own while
    // still returning a text.
    expectAfterRunning ({ { "Engine.getMacroName(1)", "Drive" }, { "[Engine.getMacroName(0), Engine.getMacroName(9)]", "[Undefined, Undefined]" } });
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "Illegal Macro Index", "Illegal Macro Index" }));

    // The list is read by position: the third name goes to macro 3, and giving names also enables
    // the macros on the front end.
    run ("Engine.setFrontendMacros(['A', 'B', 'C']);");
    EXPECT_TRUE (controller.getMacroManager().areMacrosEnabledOnFrontend());
    expectInOrder ({ { "Engine.getMacroName(3)", "C" }, { "Engine.getMacroName(4)", "" } });

    // An empty list turns the macros off and removes the names given before.
    run ("Engine.setFrontendMacros([]);");
    EXPECT_FALSE (controller.getMacroManager().areMacrosEnabledOnFrontend());
    EXPECT_EQ (evaluate ("Engine.getMacroName(1)"), "");

    // A value that is no array also turns the macros off, but leaves the names alone, so macro 1
    // is still called A.
    run ("Engine.setFrontendMacros(['A']); Engine.setFrontendMacros('x');");
    EXPECT_FALSE (controller.getMacroManager().areMacrosEnabledOnFrontend());
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("Expected an Array of Strings"));
    EXPECT_EQ (evaluate ("Engine.getMacroName(1)"), "A");

    registerTestModules (controller.getModuleRegistry());
    auto& automation = controller.getMidiAutomationHandler();
    auto& gain = addModule<GainEffect> (chain().getEffectChain(), "SimpleGain", "Gain");
    auto& other = addModule<GainEffect> (chain().getEffectChain(), "SimpleGain", "Other");

    // Learning takes two steps: a target is armed first, and the next controller number is then
    // assigned to it. One effect learns two controllers, and controller 1 ends up with two
    // targets.
    for (auto [target, number] : { std::pair { &gain, 7 }, std::pair { &gain, 1 }, std::pair { &other, 1 } })
    {
        automation.activateMidiLearning (target, 0, { 0.0, 1.0 });
        automation.assignLearnedController (number);
    }

    // The answer is a position, or -1 for a controller that was not learned. Controller 1 is found
    // at 0 and controller 7 at 2, although 7 was learned first, so the positions do not follow the
    // order of learning.
    expectAfterRunning ({ { "[Engine.isControllerUsedByAutomation(1), Engine.isControllerUsedByAutomation(7)]", "[0, 2]" },
                          { "Engine.isControllerUsedByAutomation(64)", "-1" } });

    // Naming leaves a macro's value and connections alone, and a later restore keeps the names the script gave.
    auto& first = *macros.getMacroControlData (0);
    first.setValue (64.0f);
    first.addParameter (&gain, 0, "Gain", { 0.0, 1.0 });
    run ("Engine.setFrontendMacros(['Tone']);");
    EXPECT_EQ (first.getCurrentValue(), 64.0f);
    EXPECT_EQ (first.getNumParameters(), 1);
    // The stored tree carries a name of its own, which must lose against the one that the script
    // gave.
    first.restoreFromValueTree (juce::ValueTree ("macro", { { "name", "Stored" }, { "value", 64.0 } }));
    EXPECT_EQ (evaluate ("Engine.getMacroName(1)"), "Tone");

    EXPECT_EQ (evaluate ("Engine.getExtraDefinitionsInBackend()"), "null");
}

TEST_F (EngineInfo, ListsTheTablesOfTheFirstWavetableSynthesiser)
{
    compile ("");
    EXPECT_EQ (evaluate ("Engine.getWavetableList()"), "null");
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("You need at least one Wavetable synthesiser in your signal chain for this method"));

    // A synthesiser without tables is enough to satisfy the call: the result changes from null
    // with an error to an empty list without one.
    add<WavetableSynth> (chain(), "Wave", 4);
    EXPECT_EQ (evaluate ("Engine.getWavetableList()"), "[]");
    EXPECT_TRUE (takeSoftErrors().isEmpty());
}

TEST_F (EngineInfo, MakesObjectsAndFindsDataSlots)
{
    registerTestModules (controller.getModuleRegistry());
    compile ("const a = Engine.createTimerObject(); const b = Engine.createTimerObject(); Engine.createAndRegisterAudioFile(0);");

    expectAfterRunning ({ { "a == b", "false" },
                          { "Engine.getComplexDataReference('AudioFile', 'Script', 0) == undefined", "false" },
                          { "Engine.getLorisManager()", "null" } });
    EXPECT_TRUE (takeSoftErrors().isEmpty());

    // The type's name is case-sensitive, so 'audiofile' is refused. Three lookups return null but
    // only two report an error: 'FilterCoefficients' is a known type and fails silently.
    expectAfterRunning ({ { "Engine.getComplexDataReference('audiofile', 'Script', 0)", "null" },
                          { "Engine.getComplexDataReference('AudioFile', 'Nowhere', 0)", "null" },
                          { "Engine.getComplexDataReference('FilterCoefficients', 'Script', 0)", "null" } });
    EXPECT_EQ (takeSoftErrors(),
               juce::StringArray ({ "Illegal data type. Must be Table, SliderPack, AudioFile or DisplayBuffer", "Can't find module with ID Nowhere" }));

    // Creating a network under an ID that exists returns the existing one. The two lookups that
    // fail give null but leave a single error between them.
    expectAfterRunning ({ { "const n = Engine.createDspNetwork('dsp'); n == Engine.createDspNetwork('dsp')", "true" },
                          { "Engine.getDspNetworkReference('Script', 'dsp') == n", "true" },
                          { "Engine.getDspNetworkReference('Script', 'other')", "null" },
                          { "Engine.getDspNetworkReference('Master Chain', 'dsp')", "null" } });
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("Can't find DSP network with given ID"));

    expectAfterRunning ({ { "const f = Engine.createFixObjectFactory({ x: 1.0 }); typeof f", "object" } });
}
} // namespace vexa::test
