/*
 * Checks modulators driven by notes, controllers, the pitch wheel and macros, by sending them
 * events or attributes and comparing the values they calculate. Voice-start modulators answer with
 * one value for each note, while the others hold a target that an event sets and that each
 * calculated block moves towards. For that reason the tests set the smoothing time to 0 wherever
 * they expect an exact value. The macro tests also check the link to the macro chain of the
 * controller, where a value rendered on one thread is applied on the message thread.
 */
#include "core/controller/automation/MPEData.h"
#include "core/controller/automation/MacroControlBroadcaster.h"
#include "core/controller/automation/MacroManager.h"
#include "data/SliderPackData.h"
#include "modules/modulators/ControlModulator.h"
#include "modules/modulators/MacroModulationSource.h"
#include "modules/modulators/MacroModulator.h"
#include "modules/modulators/ModulatorFixture.h"
#include "modules/modulators/PitchwheelModulator.h"
#include "modules/modulators/VoiceStartModulators.h"
#include "support/MessageLoop.h"

#include <thread>

namespace vexa::test
{
namespace
{
using ::testing::Each;

// GoogleTest builds a new fixture for every test, so MPE mode, attributes and modules set in one
// test do not reach the next.
struct Controllers : ModulatorFixture
{
    template <typename Modulator>
    static void set (Modulator& modulator, int index, float value)
    {
        modulator.setAttribute (index, value, juce::dontSendNotification);
    }

    /** A table of one level throughout. */
    static void flatten (Table& table, float level)
    {
        juce::Array<Table::GraphPoint> points;
        points.add (Table::GraphPoint { 0.0f, level }, Table::GraphPoint { 1.0f, level });
        table.setGraphPoints (points);
    }

    // This switches the shared controller, so it affects all modulators of the test, also those
    // made before the call.
    void enableMpe() { controller.getMidiAutomationHandler().getMPEData().setMpeMode (true); }

    /** The value that a modulator settles on, one block after the event. */
    template <typename Modulator>
    static float settle (Modulator& modulator, const VexaEvent& event)
    {
        // The event only sets the target; the value is seen once a block is calculated. The last
        // of the 64 values is the settled one only if the smoothing time is 0, so tests set that
        // first.
        modulator.handleVexaEvent (event);
        return calculate (modulator, 64).back();
    }
};

//==============================================================================
TEST_F (Controllers, VoiceStartModulatorsGiveTheirValues)
{
    auto& constant = make<ConstantModulator> (ConstantModulator::typeId);
    EXPECT_EQ (constant.calculateVoiceStartValue (noteOn (60)), 0.0f);
    constant.setIntensity (0.25f);
    // An intensity of 0.25 lets a value of 0 lower the gain by that share only: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ (constant.toGainFactor (0.0f), 0.75f);
    // The same note gives 1 in pitch mode and 0 in gain mode, so the mode has to be known when the
    // modulator is made.
    EXPECT_EQ (make<ConstantModulator> (ConstantModulator::typeId, 8, ModulationMode::PitchMode).calculateVoiceStartValue (noteOn (60)),
               1.0f);

    auto& velocity = make<VelocityModulator> (VelocityModulator::typeId);
    EXPECT_EQ (velocity.calculateVoiceStartValue (noteOn (60, 0, 127)), 1.0f);
    // Velocity is divided by 127, not 128, so that the highest velocity gives exactly 1.
    EXPECT_FLOAT_EQ (velocity.calculateVoiceStartValue (noteOn (60, 0, 64)), 64.0f / 127.0f);

    auto& key = make<KeyModulator> (KeyModulator::typeId);
    EXPECT_EQ (key.calculateVoiceStartValue (noteOn (0)), 0.0f);
    EXPECT_EQ (key.calculateVoiceStartValue (noteOn (127)), 1.0f);
    // The table's axis runs from 0 to 1, and its text turns a position back into a note: 60 / 127
    // is note 60.
    EXPECT_EQ (key.getLookupTable()->getXValueText (60.0f / 127.0f), "C3");
}

TEST_F (Controllers, AnArrayGivesEachNoteItsSliderAndKeepsThem)
{
    auto& array = make<ArrayModulator> (ArrayModulator::typeId);
    // One slider for each MIDI note number, so the note serves directly as the index.
    EXPECT_EQ (array.getSliderPack (0)->getNumSliders(), 128);
    array.getSliderPack (0)->setValue (60, 0.3f);

    EXPECT_FLOAT_EQ (array.calculateVoiceStartValue (noteOn (60)), 0.3f);
    // Note 61 was not touched and still has the default of 1, so setting one slider leaves its
    // neighbour alone.
    EXPECT_FLOAT_EQ (array.calculateVoiceStartValue (noteOn (61)), 1.0f);
    // The copy gets the slider values through the state, so they have to be part of it.
    EXPECT_FLOAT_EQ (copyOf (array).calculateVoiceStartValue (noteOn (60)), 0.3f);
}

TEST_F (Controllers, RandomValuesPassTheTableOnlyWhenAsked)
{
    auto& random = make<RandomModulator> (RandomModulator::typeId);
    // The table is flattened before it is in use, so that switching it on below is the only change
    // between the two checks.
    flatten (*random.getLookupTable(), 0.5f);

    for (int i = 0; i < 8; ++i)
    {
        const auto value = random.calculateVoiceStartValue (noteOn (60));
        EXPECT_GE (value, 0.0f);
        // 1 itself is excluded: the random value lies in a half-open range.
        EXPECT_LT (value, 1.0f);
    }

    set (random, RandomModulator::UseTable, 1.0f);
    // Whatever number is drawn, a flat table turns it into 0.5, which makes a random result exact.
    EXPECT_FLOAT_EQ (random.calculateVoiceStartValue (noteOn (60)), 0.5f);
    EXPECT_EQ (copyOf (random).getAttribute (RandomModulator::UseTable), 1.0f);

    // A tree without the property must reset the switch to its default and not keep the 1 from
    // before.
    random.restoreFromValueTree (juce::ValueTree ("Processor"));
    EXPECT_EQ (random.getAttribute (RandomModulator::UseTable), 0.0f);
}

//==============================================================================
TEST_F (Controllers, AControllerFollowsItsNumberOnly)
{
    auto& control = make<ControlModulator> (ControlModulator::typeId, 1);
    set (control, ControlModulator::SmoothTime, 0.0f);

    EXPECT_FLOAT_EQ (settle (control, controllerEvent (1, 127)), 1.0f);
    EXPECT_FLOAT_EQ (settle (control, controllerEvent (1, 0)), 0.0f);
    // Controller 2 is not the one followed, so the value stays at the 0 that controller 1 left.
    EXPECT_FLOAT_EQ (settle (control, controllerEvent (2, 127)), 0.0f);

    // The default value arrives as its controller would, unless that is the pitch wheel.
    set (control, ControlModulator::DefaultValue, 127.0f);
    EXPECT_FLOAT_EQ (calculate (control, 1)[0], 1.0f);

    // 129 selects the pitch wheel. The number has to change before the default value: with
    // controller 1 still selected, the default of 0 would pull the target down to 0.
    set (control, ControlModulator::ControllerNumber, 129.0f);
    set (control, ControlModulator::DefaultValue, 0.0f);
    EXPECT_FLOAT_EQ (calculate (control, 1)[0], 1.0f);
    EXPECT_FLOAT_EQ (settle (control, controllerEvent (1, 10)), 1.0f);
    // The wheel has 14 bits, so its value is divided by 16383, which puts the middle of 8192
    // slightly above 0.5.
    EXPECT_FLOAT_EQ (settle (control, pitchBend (8192)), 8192.0f / 16383.0f);

    // 128 selects aftertouch. Both numbers of the event are 64, so the result is 64 / 127
    // whichever of them is read.
    set (control, ControlModulator::ControllerNumber, 128.0f);
    EXPECT_FLOAT_EQ (settle (control, VexaEvent (VexaEvent::Type::Aftertouch, 64, 64)), 64.0f / 127.0f);
}

TEST_F (Controllers, AControllerInvertsAfterItsTableAndLearns)
{
    auto& control = make<ControlModulator> (ControlModulator::typeId, 1);
    set (control, ControlModulator::SmoothTime, 0.0f);
    flatten (*control.getLookupTable(), 0.2f);
    set (control, ControlModulator::UseTable, 1.0f);
    set (control, ControlModulator::Inverted, 1.0f);
    // The table gives 0.2 and the inversion makes it 1 - 0.2 = 0.8. With the inversion first, the
    // flat table would have the last word and the result would be 0.2.
    EXPECT_FLOAT_EQ (settle (control, controllerEvent (1, 90)), 0.8f);

    control.enableLearnMode();
    // A note must not end the learning; only the controller event that follows does, and its
    // number 7 is taken over.
    control.handleVexaEvent (noteOn (60));
    EXPECT_TRUE (control.isLearning());
    settle (control, controllerEvent (7, 100));
    EXPECT_EQ (control.getAttribute (ControlModulator::ControllerNumber), 7.0f);
    EXPECT_FALSE (control.isLearning());

    auto& copy = copyOf (control, 1);
    // Comparing the whole state as text covers all stored settings at once, including the table
    // and the learned number.
    EXPECT_EQ (copy.exportAsValueTree().toXmlString(), control.exportAsValueTree().toXmlString());

    // A restored default value starts the target through the restored table.
    set (control, ControlModulator::SmoothTime, 0.0f);
    set (control, ControlModulator::DefaultValue, 64.0f);
    auto& restored = copyOf (control, 1);
    // No event is sent to the copy, so its first value comes from the default of 64 alone. If that
    // were applied before the table is restored, the result would be 1 - 64 / 127, about 0.5.
    EXPECT_FLOAT_EQ (calculate (restored, 1)[0], 0.8f);
}

TEST_F (Controllers, ControllersSmoothTowardsTheirTargetAndRestOnIt)
{
    auto& control = make<ControlModulator> (ControlModulator::typeId, 1);
    set (control, ControlModulator::SmoothTime, 10.0f);
    control.handleVexaEvent (controllerEvent (1, 0));

    // The factor of a one-pole low-pass at 100 Hz, which goes with the smoothing time of 10 set
    // above. Each sample keeps this share of its distance to the target.
    const auto a = std::exp (-2.0f * juce::MathConstants<float>::pi * 100.0f / (float) sampleRate);
    const auto values = calculate (control, 64);
    // The modulator starts at 1 and the target is 0, so after n samples the value is the factor to
    // the power of n.
    auto expected = 1.0f;

    for (int i = 0; i < 64; ++i)
    {
        expected = a * expected;
        ASSERT_NEAR (values[(size_t) i], expected, 1.0e-5f) << i;
    }

    for (int i = 0; i < 100; ++i)
        calculate (control, 256);

    // The comparison is exact on purpose: after 25,600 samples the value has to rest on the target
    // itself and not merely close to it.
    EXPECT_THAT (calculate (control, 32), Each (0.0f));
}

TEST_F (Controllers, MpeLeavesOnlyChannelOneToThePitchWheelAndControllers)
{
    auto& wheel = make<PitchwheelModulator> (PitchwheelModulator::typeId, 1);
    auto& control = make<ControlModulator> (ControlModulator::typeId, 1);
    set (wheel, PitchwheelModulator::SmoothTime, 0.0f);
    set (control, ControlModulator::SmoothTime, 0.0f);
    enableMpe();

    // The bend on channel 2 belongs to a single note in MPE, so the wheel stays at its resting
    // value of 0.5 until channel 1 moves it.
    EXPECT_FLOAT_EQ (settle (wheel, pitchBend (0, 2)), 0.5f);
    EXPECT_FLOAT_EQ (settle (wheel, pitchBend (0, 1)), 0.0f);
    // Controller 1 on channel 2 is ignored as well, and the modulator keeps its initial 1.
    EXPECT_FLOAT_EQ (settle (control, controllerEvent (1, 0, 2)), 1.0f);
    EXPECT_FLOAT_EQ (settle (control, controllerEvent (1, 0, 1)), 0.0f);
}

/** A plotter connected to a controller or to the pitch wheel receives each block that it calculates. */
TEST_F (Controllers, FeedTheirPlotterWhatTheyCalculate)
{
    const auto check = [&] (auto& modulator, const VexaEvent& event)
    {
        RecordingPlotter plotter;
        modulator.setPlotter (&plotter);
        modulator.handleVexaEvent (event);
        // Two blocks of different sizes show that the plotter gets each block once, in order and
        // at its real length.
        const auto first = calculate (modulator, 64), second = calculate (modulator, 32);

        auto both = first;
        both.insert (both.end(), second.begin(), second.end());
        EXPECT_EQ (plotter.values, both) << modulator.getType().toString();
        // Without this, a modulator that only puts out zeros would pass the comparison too.
        EXPECT_GT (first.back(), 0.0f) << modulator.getType().toString();
        // The plotter is a local of this lambda while the modulator lives on in the fixture, so it
        // is disconnected before it goes out of scope.
        modulator.setPlotter (nullptr);
    };

    auto& control = make<ControlModulator> (ControlModulator::typeId, 1);
    set (control, ControlModulator::SmoothTime, 0.0f);
    check (control, controllerEvent (1, 127));

    auto& wheel = make<PitchwheelModulator> (PitchwheelModulator::typeId, 1);
    set (wheel, PitchwheelModulator::SmoothTime, 0.0f);
    check (wheel, pitchBend (16383));
}

TEST_F (Controllers, ThePitchWheelMapsTheFullBend)
{
    auto& wheel = make<PitchwheelModulator> (PitchwheelModulator::typeId, 1);
    set (wheel, PitchwheelModulator::SmoothTime, 0.0f);

    EXPECT_FLOAT_EQ (settle (wheel, pitchBend (8192)), 8192.0f / 16383.0f);
    EXPECT_FLOAT_EQ (settle (wheel, pitchBend (0)), 0.0f);
    EXPECT_FLOAT_EQ (settle (wheel, pitchBend (16383)), 1.0f);

    set (wheel, PitchwheelModulator::Inverted, 1.0f);
    // The inversion maps the full bend to 0. It is applied to the next event that arrives.
    EXPECT_FLOAT_EQ (settle (wheel, pitchBend (16383)), 0.0f);
    EXPECT_EQ (copyOf (wheel, 1).getAttribute (PitchwheelModulator::Inverted), 1.0f);
}

//==============================================================================
TEST_F (Controllers, AMacroModulatorJoinsItsMacroAndFollowsIt)
{
    // The macros find it by its id, in the tree.
    auto& macro = addModule<MacroModulator> (root.getGainChain(), MacroModulator::typeId, "Macro");
    prepare();
    auto& macros = *controller.getMacroManager().getMacroChain();

    // Restored without an index, it joins the first macro.
    macro.restoreFromValueTree (juce::ValueTree ("Processor"));
    EXPECT_EQ (macro.getAttribute (MacroModulator::MacroIndex), 0.0f);
    EXPECT_TRUE (macros.getMacroControlData (0)->hasParameter (&macro, MacroModulator::MacroValue));

    // A change of index has to leave the old macro before or while joining the new one; otherwise
    // two macros would drive the same modulator.
    set (macro, MacroModulator::MacroIndex, 3.0f);
    EXPECT_FALSE (macros.getMacroControlData (0)->hasParameter (&macro, MacroModulator::MacroValue));
    EXPECT_TRUE (macros.getMacroControlData (3)->hasParameter (&macro, MacroModulator::MacroValue));
    EXPECT_EQ (macro.getMacroIndex(), 3);

    set (macro, MacroModulator::SmoothTime, 0.0f);
    set (macro, MacroModulator::MacroValue, 0.25f);
    EXPECT_FLOAT_EQ (calculate (macro, 8).back(), 0.25f);
    // Reading the attribute gives 1 although 0.25 was set, so the value that was set can only be
    // checked through the calculated output.
    EXPECT_EQ (macro.getAttribute (MacroModulator::MacroValue), 1.0f);

    // -1 means no macro, so the modulator must be gone from the one it was connected to.
    set (macro, MacroModulator::MacroIndex, -1.0f);
    EXPECT_FALSE (macros.getMacroControlData (3)->hasParameter (&macro, MacroModulator::MacroValue));
}

struct MacroSource : ModulatorFixture
{
    // The modules are registered in the constructor, before the body of the test asks for one by
    // its type name.
    MacroSource() { registerTestModules (controller.getModuleRegistry()); }
};

TEST_F (MacroSource, DrivesEachMacroFromItsChain)
{
    auto& source = addModule<MacroModulationSource> (root, MacroModulationSource::typeId, "Macros");
    auto& steady = addModule<SteadyModulator> (*source.getMacroChain (2), "LFO", "Steady");
    // A constant value makes the macro predictable: 0.25 on a scale of 0 to 127 is 31.75.
    steady.value = 0.25f;
    prepare();

    auto& macros = *controller.getMacroManager().getMacroChain();
    // Macro 0 has no modulator in its chain. Its 100 is there to show that the source leaves such
    // a macro alone.
    macros.setMacroControl (0, 100.0f);

    juce::AudioSampleBuffer output (2, blockSize);

    // As on the audio thread: the value is only left for the message thread, which sets the macro and its targets.
    std::thread ([&] { source.renderBlockWithModulators (output, {}); }).join();
    EXPECT_EQ (macros.getMacroControlData (2)->getCurrentValue(), 0.0f);

    // The message loop has to run for the value to be applied. The wait reports false if that does
    // not happen, and the assertion then stops the test.
    ASSERT_TRUE (pumpUntil ([&] { return macros.getMacroControlData (2)->getCurrentValue() > 0.0f; }));
    EXPECT_FLOAT_EQ (macros.getMacroControlData (2)->getCurrentValue(), 0.25f * 127.0f);
    EXPECT_FLOAT_EQ (macros.getMacroControlData (0)->getCurrentValue(), 100.0f);
    // Index 8 lies past the last macro and gives a null pointer instead of a chain.
    EXPECT_EQ (source.getMacroChain (8), nullptr);
    // The macro chains follow the internal chains of the synth in the list of children, so macro 2
    // is found at that offset plus 2.
    EXPECT_EQ (source.getChildProcessor (ModulatorSynth::numInternalChains + 2), source.getMacroChain (2));
}
} // namespace
} // namespace vexa::test
