/*
 * Holds node types to tables of what they report about themselves: the parameters they publish,
 * and the flags, unscaled inputs and mode namespaces recorded when they are made. A row pairs a
 * function that makes one node type inside an OpaqueNode with the facts expected of it, and the
 * loops use a new OpaqueNode for each row. One test reads static traits instead and makes no node.
 * No audio is processed, so the tables speak of declarations, not of behaviour. A change to a
 * name, range, default, order or flag in a listed type needs the same change in its row.
 */
#include "nodes/library/analyse/Analyser.h"
#include "nodes/library/control/ClockNodes.h"
#include "nodes/library/control/CloneNodes.h"
#include "nodes/library/control/Converter.h"
#include "nodes/library/control/FileAnalyser.h"
#include "nodes/library/control/MidiNodes.h"
#include "nodes/library/control/MultiOutputNodes.h"
#include "nodes/library/control/MultiParameter.h"
#include "nodes/library/control/PackNodes.h"
#include "nodes/library/control/SmoothedParameter.h"
#include "nodes/library/control/Timer.h"
#include "nodes/library/control/ValueNodes.h"
#include "nodes/library/core/ClockRamp.h"
#include "nodes/library/core/FilePlayer.h"
#include "nodes/library/core/FixDelay.h"
#include "nodes/library/core/Fm.h"
#include "nodes/library/core/Gain.h"
#include "nodes/library/core/Granulator.h"
#include "nodes/library/core/HostModulation.h"
#include "nodes/library/core/Oscillator.h"
#include "nodes/library/core/Phasor.h"
#include "nodes/library/core/Ramp.h"
#include "nodes/library/core/Recorder.h"
#include "nodes/library/core/Smoother.h"
#include "nodes/library/core/StretchPlayer.h"
#include "nodes/library/dynamics/DynamicsWrapper.h"
#include "nodes/library/dynamics/EnvelopeFollower.h"
#include "nodes/library/dynamics/UpdownComp.h"
#include "nodes/library/envelope/Ahdsr.h"
#include "nodes/library/envelope/SilentKiller.h"
#include "nodes/library/envelope/SimpleAr.h"
#include "nodes/library/filters/Convolution.h"
#include "nodes/library/filters/FilterNodeBase.h"
#include "nodes/library/fx/Bitcrush.h"
#include "nodes/library/fx/Haas.h"
#include "nodes/library/fx/PhaseDelay.h"
#include "nodes/library/fx/Reverb.h"
#include "nodes/library/fx/SampleAndHold.h"
#include "nodes/library/jdsp/JChorus.h"
#include "nodes/library/jdsp/JCompressor.h"
#include "nodes/library/jdsp/JDelay.h"
#include "nodes/library/jdsp/JLinkwitzRiley.h"
#include "nodes/library/jdsp/JPanner.h"
#include "nodes/library/math/OpNode.h"
#include "nodes/library/routing/PublicMod.h"
#include "nodes/library/routing/Selector.h"
#include "nodes/library/routing/SendReceive.h"
#include "nodes/runtime/OpaqueNode.h"
#include "nodes/runtime/voices/IllegalPoly.h"
#include "nodes/runtime/properties/NodePropertyRegistry.h"
#include "nodes/runtime/properties/PropertyIds.h"

#include <gmock/gmock.h>

namespace nodalis
{
namespace
{
/** A parameter as its catalogue gives it. A skew of 1 is a straight range. */
struct Expected
{
    // Compared letter for letter with the node's own name for the parameter, so spelling, spaces
    // and capitals have to be those of the node: "Freq Ratio" in the oscillator and "FreqRatio" in
    // the file player are two different names.
    const char* name;
    // Doubles, so that rows can hold plain numbers and logarithms alike; the test casts all but
    // the skew to float before comparing. A step of 0 is a range without steps, while a step of 1
    // from 0 to 4 gives the five positions 0, 1, 2, 3 and 4.
    double min, max, step, skew, defaultValue;
    // Leaving this out is an expectation too: the empty list is compared as well, so a node that
    // gained names would fail. Where a stepped row writes its names out, there is one for each
    // position, as with 0 to 2 and "AND", "OR", "XOR".
    juce::StringArray valueNames {};
};

// One row of the parameter test. The order of the parameters is part of what is expected, because
// entry i is compared with the node's parameter i.
struct Case
{
    // A std::function, so that rows for unrelated node types fit in one vector. It is called when
    // the row's turn comes, not while the table is built.
    std::function<void (OpaqueNode&)> create;
    // May be empty, which says that the node publishes no parameters at all, as with
    // core::pitch_mod.
    std::vector<Expected> parameters;
};

// Turns a node type into a value that a table row can store. The result has the same std::function
// type whatever Node is, which lets one loop go through all the rows. The choice of type is made
// when the test is compiled; the node itself is made only when the function is called.
template <typename Node>
std::function<void (OpaqueNode&)> make()
{
    // Nothing is captured, so the function can be copied into a table and called later without
    // depending on anything from here. The node belongs to the caller.
    return [] (OpaqueNode& node) { node.create<Node>(); };
}

/** Stands in for the output lists and clone holders of the control nodes, whose parameters do not depend on them. */
struct ControlOutputs
{
    // The bodies from here on are empty because the parameter lists are read without any value
    // being sent; the members only give the node templates something to call.
    void initialise (NodeContext&) {}
    // Stays 0 whatever setNumOutputs is given, so a loop over the outputs has nothing to visit.
    int getNumOutputs() const noexcept { return 0; }
    // The default argument lets a call with the count alone compile as well.
    void setNumOutputs (int, bool = true) {}
    void call (int, double) {}
    void callEachClone (int, double, bool) {}
};

// Shared by the oscillator and the two phasors. The skew is the exponent that puts 1000 at the
// middle of the range: (1000 - 20) / 19980 is about 0.049, and 0.049 to the power 0.2299 is 0.5.
// Types with the same range but another default, such as core::fm with 20, write out their own
// entry.
const Expected frequency { "Frequency", 20, 20000, 0.1, 0.229905, 220 };
// The same reckoning for times from 0 to 10000: 0.03 of that range is 300, so 300 sits at the
// middle and the exponent is about 0.198. The attack, hold, decay and release of ahdsr share it.
const double envelopeTimeSkew = std::log (0.5) / std::log (0.03);

// One list for gate, comp and limiter, so a change to just one of them needs a list of its own.
// The skews put -12 at the middle of the first range (88 of 100 above -100), 50 at the middle of
// the two times (0.2 of 250) and 4 at the middle of the ratio (3 of 31 above 1). A middle value in
// the upper part of its range gives a skew above 1, here about 5.42; one in the lower part gives a
// skew below 1.
const std::vector<Expected> dynamicsParameters { { "Threshhold", -100, 0, 0.1, std::log (0.5) / std::log (88.0 / 100.0), 0 },
                                                 { "Attack", 0, 250, 0.1, std::log (0.5) / std::log (0.2), 50 },
                                                 { "Release", 0, 250, 0.1, std::log (0.5) / std::log (0.2), 50 },
                                                 { "Ratio", 1, 32, 0.1, std::log (0.5) / std::log (3.0 / 31.0), 1 },
                                                 { "Sidechain", 0, 2, 1, 1, 0, { "Disabled", "Original", "Sidechain" } } };

// The two entries share range and skew and differ only in name and default: the limit starts at
// max, the time at 0. The test asks for 1000 with a skew of about 0.301, which puts 100 at the
// middle, and for 30 with a straight range.
const std::vector<Expected> delayParameters (double max, double skew)
{
    return { { "Limit", 0, max, 0, skew, max }, { "DelayTime", 0, max, 0, skew, 0 } };
}
// Index 0 is "Off" and 1 is "On", so a default of 1 means on. The recorder's "State" and the
// "EnableMPE" of midi_cc have their names the other way round and must not use this list.
// Constants at this level are built in the order they are written, so another constant that used
// this one would have to stand below it; functions and tests run later and may use it from
// anywhere below.
const juce::StringArray offOn { "Off", "On" };

/** The same six in every filter; "Mode" spans its names, or 0 to 1 without steps where there is a single one. */
std::vector<Expected> filterParameters (const juce::StringArray& modes)
{
    // With a single name, size - 1 would give a range from 0 to 0, which has no width, so that
    // case takes 0 to 1 and a step of 0. Two names give 0 to 1 with a step of 1, and six give 0 to
    // 5. The list needs at least one name: an empty one would give a maximum of -1.
    const auto isSingle = modes.size() == 1;
    // The literal skews follow the same rule as the computed ones. Q has 1 at its middle, since (1
    // - 0.3) / 9.6 is about 0.0729 and 0.0729 to the power 0.264718 is 0.5; the smoothing has 0.1
    // there. The gain is straight and has its default of 0 at the middle.
    return { { "Frequency", 20, 20000, 0, 0.229905, 1000 },
             { "Q", 0.3, 9.9, 0, 0.264718, 1 },
             { "Gain", -18, 18, 0, 1, 0 },
             { "Smoothing", 0, 1, 0, 0.30103, 0.01 },
             { "Mode", 0, isSingle ? 1.0 : modes.size() - 1.0, isSingle ? 0.0 : 1.0, 1, 0, modes },
             { "Enabled", 0, 1, 1, 1, 1, offOn } };
}

// Makes each listed type and compares its parameters field by field. Wrong fields are all reported
// in one run, but a wrong count ends the test at that row.
TEST (NodeParameterLists, AreThoseOfTheCatalogues)
{
    // A row stands for one instantiation, not for a whole template. The 1 and 256 forms of timer
    // and tempo_sync repeat the same list, pack_writer comes with 2, 4 and 8 and has that many
    // values, and illegal_poly has the list of the reverb it wraps. Similar rows often part only
    // in their defaults: the value of OpNode starts at 1 for div and at 0 for intensity, that of
    // clone_pack at 1 and that of clone_forward at 0. A new node type is not picked up by itself;
    // it needs a row here.
    const std::vector<Case> cases {
        { make<core::oscillator<256>>(),
          { { "Mode", 0, 4, 1, 1, 0, { "Sine", "Saw", "Triangle", "Square", "Noise" } },
            frequency,
            { "Freq Ratio", 1, 16, 1, 1, 1 },
            { "Gate", 0, 1, 1, 1, 1 },
            { "Phase", 0, 1, 0, 1, 0 },
            { "Gain", 0, 1, 0, 1, 1 } } },
        { make<core::phasor<1>>(), { { "Gate", 0, 1, 1, 1, 1 }, frequency, { "Freq Ratio", 1, 16, 1, 1, 1 }, { "Phase", 0, 1, 0, 1, 0 } } },
        { make<core::phasor_fm<256>>(),
          { { "Gate", 0, 1, 1, 1, 1 }, frequency, { "Freq Ratio", 1, 16, 1, 1, 1 }, { "Phase", 0, 1, 0, 1, 0 } } },
        { make<core::fm>(),
          { { "Frequency", 20, 20000, 0.1, 0.229905, 20 },
            { "Modulator", 0, 1, 0, 1, 0 },
            { "FreqMultiplier", 1, 12, 1, 1, 1 },
            { "Gate", 0, 1, 1, 1, 1 } } },
        { make<core::gain<256>>(),
          { { "Gain", -100, 0, 0.1, 5.42227, 0 }, { "Smoothing", 0, 1000, 0.1, 0.30103, 20 }, { "ResetValue", -100, 0, 0.1, 5.42227, 0 } } },
        { make<core::fix_delay>(), { { "DelayTime", 0, 1000, 0.1, 0.30103, 100 }, { "FadeTime", 0, 1024, 1, 1, 512 } } },
        { make<core::smoother<1>>(), { { "SmoothingTime", 0, 2000, 0.1, 0.231378, 100 }, { "DefaultValue", 0, 1, 0, 1, 0 } } },
        { make<core::ramp<1>>(), { { "PeriodTime", 0.1, 1000, 0.1, 1, 100 }, { "LoopStart", 0, 1, 0, 1, 0 }, { "Gate", 0, 1, 0, 1, 1 } } },
        { make<core::clock_ramp<1>>(),
          { { "Tempo", 0, 18, 1, 1, 5, vexa::TempoDivisions::getNames() },
            { "Multiplier", 1, 16, 1, 1, 1 },
            { "AddToSignal", 0, 1, 1, 1, 0, { "No", "Yes" } },
            { "UpdateMode", 0, 1, 1, 1, 1, { "Continuous", "Synced" } },
            { "Inactive", 0, 2, 1, 1, 0, { "Current", "Zero", "One" } } } },
        { make<core::file_player<1>>(),
          { { "PlaybackMode", 0, 2, 1, 1, 0, { "Static", "Signal in", "MIDI" } },
            { "Gate", 0, 1, 1, 1, 1 },
            { "RootFrequency", 20, 2000, 0, 1, 440 },
            { "FreqRatio", 0, 2, 0.01, 1, 1 } } },
        { make<core::stretch_player<1>>(),
          { { "Gate", 0, 1, 1, 1, 1, offOn },
            { "TimeRatio", 0.5, 2, 0, 0.63093, 1 },
            { "Pitch", -12, 12, 0, 1, 0 },
            { "Enable", 0, 1, 1, 1, 1, offOn },
            { "ClockSync", 0, 1, 1, 1, 0, offOn } } },
        { make<core::recorder>(), { { "State", 0, 1, 1, 1, 0, { "On", "Off" } }, { "RecordingLength", 0, 2000, 0.1, 1, 0 } } },
        { make<core::granulator>(),
          { { "Position", 0, 1, 0, 1, 0 },
            { "Pitch", 0.5, 2, 0, 0.63093, 1 },
            { "GrainSize", 20, 800, 0, 1, 80 },
            { "Density", 0, 1, 0, 1, 0 },
            { "Spread", 0, 1, 0, 1, 0 },
            { "Detune", 0, 1, 0, 1, 0 } } },
        { make<core::extra_mod>(), { { "Index", 0, 1, 1, 1, 0, { "Extra 1", "Extra 2" } } } },
        { make<core::global_mod>(), { { "Index", 0, 16, 1, 1, 0 } } },
        { make<core::pitch_mod>(), {} },
        { make<math::OpNode<math::Operations::div, 256>>(), { { "Value", 0, 1, 0, 1, 1 } } },
        { make<math::OpNode<math::Operations::intensity, 1>>(), { { "Value", 0, 1, 0, 1, 0 } } },
        { make<math::map>(),
          { { "InputStart", 0, 1, 0, 1, 0 },
            { "InputEnd", 0, 1, 0, 1, 1 },
            { "OutputStart", 0, 1, 0, 1, 0 },
            { "OutputEnd", 0, 1, 0, 1, 1 } } },
        { make<routing::selector>(),
          { { "ChannelIndex", 0, 16, 1, 1, 0 },
            { "NumChannels", 1, 16, 1, 1, 1 },
            { "SelectOutput", 0, 1, 1, 1, 0, { "Disabled", "Enabled" } },
            { "ClearOtherChannels", 0, 1, 1, 1, 1, { "Disabled", "Enabled" } } } },
        { make<routing::receive<cable::dynamic>>(), { { "Feedback", 0, 1, 0, 1, 0 } } },
        { make<routing::public_mod>(), { { "Value", 0, 1, 0, 1, 0 } } },
        { make<analyse::fft>(), {} },
        { make<control::multilogic::node<control::multilogic::bipolar>::type<256>>(),
          { { "Value", 0, 1, 0, 1, 0 }, { "Scale", -1, 1, 0, 1, 0 }, { "Gamma", 0.5, 2, 0, 0.6309298, 1 } } },
        { make<control::multilogic::node<control::multilogic::blend>::type<1>>(),
          { { "Alpha", 0, 1, 0, 1, 0 }, { "Value1", 0, 1, 0, 1, 0 }, { "Value2", 0, 1, 0, 1, 0 } } },
        { make<control::multilogic::node<control::multilogic::intensity>::type<1>>(),
          { { "Value", 0, 1, 0, 1, 0 }, { "Intensity", 0, 1, 0, 1, 1 } } },
        { make<control::multilogic::node<control::multilogic::pma_unscaled>::type<256>>(),
          { { "Value", 0, 1, 0, 1, 0 }, { "Multiply", -1, 1, 0, 1, 1 }, { "Add", -1, 1, 0, 1, 0 } } },
        { make<control::multilogic::node<control::multilogic::minmax>::type<1>>(),
          { { "Value", 0, 1, 0, 1, 0 },
            { "Minimum", 0, 1, 0, 1, 0 },
            { "Maximum", 0, 1, 0, 1, 1 },
            { "Skew", 0.1, 10, 0, 0.2890648, 1 },
            { "Step", 0, 1, 0, 1, 0 },
            { "Polarity", 0, 1, 1, 1, 0, { "Normal", "Inverted" } } } },
        { make<control::multilogic::node<control::multilogic::logic_op>::type<1>>(),
          { { "Left", 0, 1, 0, 1, 0 }, { "Right", 0, 1, 0, 1, 0 }, { "Operator", 0, 2, 1, 1, 0, { "AND", "OR", "XOR" } } } },
        { make<control::multilogic::node<control::multilogic::bang>::type<1>>(), { { "Value", 0, 1, 0, 1, 0 }, { "Bang", 0, 1, 1, 1, 0 } } },
        { make<control::multilogic::node<control::multilogic::change>::type<256>>(), { { "Value", 0, 1, 0, 1, 0 } } },
        { make<control::smoothed_parameter_unscaled<256>>(),
          { { "Value", 0, 1, 0, 1, 0 }, { "SmoothingTime", 0.1, 1000, 0.1, 1, 100 }, { "Enabled", 0, 1, 1, 1, 1 } } },
        { make<control::input_toggle<parameter::dynamic_base_holder>>(),
          { { "Input", 0, 1, 1, 1, 0 }, { "Value1", 0, 1, 0, 1, 0 }, { "Value2", 0, 1, 0, 1, 0 } } },
        { make<control::random<parameter::dynamic_base_holder>>(), { { "Value", 0, 1, 0, 1, 0 } } },
        { make<control::converter<parameter::dynamic_base_holder, conversion_logic::dynamic>>(), { { "Value", 0, 1, 0, 1, 0 } } },
        { make<control::timer<256, control::plyx_timer>>(), { { "Active", 0, 1, 1, 1, 1 }, { "Interval", 0, 2000, 0.1, 1, 500 } } },
        { make<control::midi_cc<parameter::dynamic_base_holder>>(),
          { { "CCNumber", 0, 131, 1, 1, 1, control::midi_cc<parameter::dynamic_base_holder>::getControllerNames() },
            { "EnableMPE", 0, 1, 1, 1, 0, { "On", "Off" } },
            { "DefaultValue", 0, 1, 0, 1, 0 } } },
        { make<control::midi<midi_logic::dynamic>>(), {} },
        { make<control::tempo_sync<256>>(),
          { { "Tempo", 0, 18, 1, 1, 0, vexa::TempoDivisions::getNames() },
            { "Multiplier", 1, 16, 1, 1, 1 },
            { "Enabled", 0, 1, 1, 1, 0 },
            { "UnsyncedTime", 0, 1000, 0.1, 1, 200 } } },
        { make<control::ppq<1>>(), { { "Tempo", 0, 18, 1, 1, 5, vexa::TempoDivisions::getNames() }, { "Multiplier", 1, 16, 1, 1, 1 } } },
        { make<control::transport<1>>(), {} },
        { make<control::pack_writer<4>>(),
          { { "Value1", 0, 1, 0, 1, 0 }, { "Value2", 0, 1, 0, 1, 0 }, { "Value3", 0, 1, 0, 1, 0 }, { "Value4", 0, 1, 0, 1, 0 } } },
        { make<control::pack_resizer>(), { { "NumSliders", 0, 128, 1, 1, 0 } } },
        { make<control::pack_writer<2>>(), { { "Value1", 0, 1, 0, 1, 0 }, { "Value2", 0, 1, 0, 1, 0 } } },
        { make<control::pack_writer<8>>(),
          { { "Value1", 0, 1, 0, 1, 0 }, { "Value2", 0, 1, 0, 1, 0 }, { "Value3", 0, 1, 0, 1, 0 }, { "Value4", 0, 1, 0, 1, 0 },
            { "Value5", 0, 1, 0, 1, 0 }, { "Value6", 0, 1, 0, 1, 0 }, { "Value7", 0, 1, 0, 1, 0 }, { "Value8", 0, 1, 0, 1, 0 } } },
        { make<control::cable_pack<parameter::dynamic_base_holder>>(), { { "Value", 0, 1, 0, 1, 0 } } },
        { make<control::normaliser<parameter::dynamic_base_holder>>(), { { "Value", 0, 1, 0, 1, 0 } } },
        { make<control::resetter<parameter::dynamic_base_holder>>(), { { "Value", 0, 1, 0, 1, 0 } } },
        { make<control::voice_bang<parameter::dynamic_base_holder>>(), { { "Value", 0, 1, 0, 1, 0 } } },
        { make<control::file_analyser<parameter::dynamic_base_holder, file_analysers::dynamic>>(), {} },
        { make<control::smoothed_parameter<1>>(),
          { { "Value", 0, 1, 0, 1, 0 }, { "SmoothingTime", 0.1, 1000, 0.1, 1, 100 }, { "Enabled", 0, 1, 1, 1, 1 } } },
        { make<control::multilogic::node<control::multilogic::pma>::type<1>>(),
          { { "Value", 0, 1, 0, 1, 0 }, { "Multiply", -1, 1, 0, 1, 1 }, { "Add", -1, 1, 0, 1, 0 } } },
        { make<control::tempo_sync<1>>(),
          { { "Tempo", 0, 18, 1, 1, 0, vexa::TempoDivisions::getNames() },
            { "Multiplier", 1, 16, 1, 1, 1 },
            { "Enabled", 0, 1, 1, 1, 0 },
            { "UnsyncedTime", 0, 1000, 0.1, 1, 200 } } },
        { make<control::timer<1, control::plyx_timer>>(), { { "Active", 0, 1, 1, 1, 1 }, { "Interval", 0, 2000, 0.1, 1, 500 } } },
        { make<control::cable_table<parameter::dynamic_base_holder>>(), { { "Value", 0, 1, 0, 1, 0 } } },
        { make<control::clone_forward<ControlOutputs>>(), { { "NumClones", 1, 16, 1, 1, 1 }, { "Value", 0, 1, 0, 1, 0 } } },
        { make<control::clone_cable<ControlOutputs, duplilogic::dynamic>>(),
          { { "NumClones", 1, 16, 1, 1, 1 }, { "Value", 0, 1, 0, 1, 0 }, { "Gamma", 0, 1, 0, 1, 0 } } },
        { make<control::clone_pack<ControlOutputs>>(), { { "NumClones", 1, 16, 1, 1, 1 }, { "Value", 0, 1, 0, 1, 1 } } },
        { make<control::xfader<ControlOutputs, faders::dynamic>>(), { { "Value", 0, 1, 0, 1, 0 } } },
        { make<control::xy<ControlOutputs>>(), { { "X", 0, 1, 0, 1, 0 }, { "Y", -1, 1, 0, 1, 0 } } },
        { make<control::sliderbank<ControlOutputs>>(), { { "Value", 0, 1, 0, 1, 0 } } },
        { make<control::multilogic::node<control::multilogic::delay_cable>::type<1>>(),
          { { "Value", 0, 1, 0, 1, 0 }, { "DelayTimeSamples", 0, 44100, 0, 1, 0 } } },

        { make<envelope::simple_ar<256, ControlOutputs>>(),
          { { "Attack", 0, 1000, 0.1, 0.30103, 10 },
            { "Release", 0, 1000, 0.1, 0.30103, 10 },
            { "Gate", 0, 1, 1, 1, 0 },
            { "AttackCurve", 0, 1, 0, 1, 0 } } },
        { make<envelope::ahdsr<1, ControlOutputs>>(),
          { { "Attack", 0, 10000, 0.1, envelopeTimeSkew, 10 },
            { "AttackLevel", 0, 1, 0, 1, 1 },
            { "Hold", 0, 10000, 0.1, envelopeTimeSkew, 20 },
            { "Decay", 0, 10000, 0.1, envelopeTimeSkew, 300 },
            { "Sustain", 0, 1, 0, 1, 0.5 },
            { "Release", 0, 10000, 0.1, envelopeTimeSkew, 20 },
            { "AttackCurve", 0, 1, 0, 1, 0.5 },
            { "Retrigger", 0, 1, 1, 1, 0 },
            { "Gate", 0, 1, 1, 1, 0 } } },
        { make<envelope::silent_killer<256>>(), { { "Threshold", -120, -60, 1, 1, -100 }, { "Active", 0, 1, 1, 1, 1 } } },

        { make<dynamics::gate>(), dynamicsParameters },
        { make<dynamics::comp>(), dynamicsParameters },
        { make<dynamics::limiter>(), dynamicsParameters },
        { make<dynamics::updown_comp>(),
          { { "LowThreshold", -100, 0, 0, std::log (0.5) / std::log (82.0 / 100.0), -100 },
            { "LowRatio", 0.2, 100, 0, std::log (0.5) / std::log (0.8 / 99.8), 1 },
            { "HighThreshold", -100, 0, 0, std::log (0.5) / std::log (94.0 / 100.0), 0 },
            { "HighRatio", 0.2, 100, 0, std::log (0.5) / std::log (0.8 / 99.8), 1 },
            { "Knee", 0, 0.3, 0, 1, 0.15 },
            { "Attack", 0, 1000, 0, std::log (0.5) / std::log (0.05), 50 },
            { "Release", 0, 1000, 0, std::log (0.5) / std::log (0.05), 50 },
            { "RMS", 0, 1, 1, 1, 1, offOn } } },
        { make<dynamics::envelope_follower>(),
          { { "Attack", 0, 1000, 0.1, std::log (0.5) / std::log (0.05), 20 },
            { "Release", 0, 1000, 0.1, std::log (0.5) / std::log (0.05), 20 },
            { "ProcessSignal", 0, 1, 0, 1, 0 } } },

        { make<filters::FilterNodeBase<vexa::SimpleOnePoleSubType, 1>>(), filterParameters ({ "LP", "HP" }) },
        { make<filters::FilterNodeBase<vexa::StateVariableFilterSubType, 256>>(),
          filterParameters ({ "LP", "HP", "BP", "Notch", "Allpass" }) },
        { make<filters::FilterNodeBase<vexa::StateVariableEqSubType, 1>>(),
          filterParameters ({ "LowPass", "HighPass", "LowShelf", "HighShelf", "Peak" }) },
        { make<filters::FilterNodeBase<vexa::StaticBiquadSubType, 256>>(),
          filterParameters ({ "LowPass", "High Pass", "Low Shelf", "High Shelf", "Peak", "Reso Low" }) },
        { make<filters::FilterNodeBase<vexa::MoogFilterSubType, 1>>(), filterParameters ({ "One Pole", "Two Poles", "Four Poles" }) },
        { make<filters::FilterNodeBase<vexa::LadderSubType, 256>>(), filterParameters ({ "LP24" }) },
        { make<filters::FilterNodeBase<vexa::LinkwitzRiley, 1>>(), filterParameters ({ "LP", "HP", "AP" }) },
        { make<filters::FilterNodeBase<vexa::PhaseAllpassSubType, 256>>(), filterParameters ({ "All Pass" }) },
        { make<filters::FilterNodeBase<vexa::RingmodFilterSubType, 1>>(), filterParameters ({ "RingMod" }) },
        { make<filters::convolution>(),
          { { "Gate", 0, 1, 1, 1, 1, offOn },
            { "Predelay", 0, 1000, 1, 1, 0 },
            { "Damping", -100, 0, 0.1, std::log (0.5) / std::log (88.0 / 100.0), 0 },
            { "HiCut", 20, 20000, 1, std::log (0.5) / std::log (980.0 / 19980.0), 20000 },
            { "Multithread", 0, 1, 1, 1, 0, offOn } } },

        { make<fx::reverb>(), { { "Damping", 0, 1, 0, 1, 0.5 }, { "Width", 0, 1, 0, 1, 0.5 }, { "Size", 0, 1, 0, 1, 0.5 } } },
        { make<wrap::illegal_poly<fx::reverb>>(), { { "Damping", 0, 1, 0, 1, 0.5 }, { "Width", 0, 1, 0, 1, 0.5 }, { "Size", 0, 1, 0, 1, 0.5 } } },
        { make<fx::sampleandhold<256>>(), { { "Counter", 1, 64, 1, 1, 1 } } },
        { make<fx::bitcrush<1>>(), { { "BitDepth", 4, 16, 0.1, 1, 16 }, { "Mode", 0, 1, 1, 1, 0, { "DC", "Bipolar" } } } },
        { make<fx::haas<256>>(), { { "Position", -1, 1, 0.1, 1, 0 } } },
        { make<fx::phase_delay<1>>(), { { "Frequency", 20, 20000, 0.1, 0.229905, 400 } } },

        { make<jdsp::jchorus>(),
          { { "CentreDelay", 0, 100, 0, 1, 7 },
            { "Depth", 0, 1, 0, 1, 0.25 },
            { "Feedback", -1, 1, 0, 1, 0 },
            { "Rate", 0, 100, 0, std::log (0.5) / std::log (0.1), 1 },
            { "Mix", 0, 1, 0, 1, 0.5 } } },
        { make<jdsp::jlinkwitzriley>(), { { "Frequency", 20, 20000, 0, 0.229905, 2000 }, { "Type", 0, 2, 1, 1, 0, { "LP", "HP", "AP" } } } },
        { make<jdsp::jdelay_base<jdsp::jdelay, 1>>(), delayParameters (1000, std::log (0.5) / std::log (0.1)) },
        { make<jdsp::jdelay_base<jdsp::jdelay_cubic, 256>>(), delayParameters (30, 1) },
        { make<jdsp::jcompressor>(),
          { { "Treshold", -100, 0, 0, std::log (0.5) / std::log (88.0 / 100.0), 0 },
            { "Ratio", 1, 32, 0, std::log (0.5) / std::log (7.0 / 31.0), 1 },
            { "Attack", 0, 300, 0, std::log (0.5) / std::log (50.0 / 300.0), 1 },
            { "Release", 0, 300, 0, std::log (0.5) / std::log (10.0 / 300.0), 100 } } },
        { make<jdsp::jpanner<256>>(),
          { { "Pan", -1, 1, 0, 1, 0 },
            { "Rule", 0, 6, 1, 1, 1, { "Linear", "Balanced", "Sine3dB", "Sine4.5dB", "Sine6dB", "Sqrt3dB", "Sqrt4p5dB" } } } },
    };

    for (const auto& c : cases)
    {
        // A new node for each row, so nothing from the type before can show up in this list. It
        // also has to live until the comparisons are done, because they read its parameters by
        // reference.
        OpaqueNode node;
        c.create (node);
        const auto& list = node.getParameters();
        // Taken from the made node, as a Case holds no id of its own. It serves only to label the
        // messages below.
        const juce::String id = node.getTraits().id;
        // ASSERT rather than EXPECT, because the loop below runs to the node's count and would
        // read past the end of a shorter row. A failure leaves the test at once, so the rows after
        // this one are not compared in that run.
        ASSERT_EQ (list.size(), (int) c.parameters.size()) << id;

        // Does nothing for a node without parameters; for such a type the count above is the whole
        // check.
        for (int i = 0; i < list.size(); ++i)
        {
            const auto& actual = list[i];
            const auto& expected = c.parameters[(size_t) i];
            // The comparisons below are shared by all rows, so their line alone would not tell
            // which one failed. With this the message names node and parameter, as in "oscillator
            // Gate".
            const auto where = id + " " + expected.name;

            // The index a parameter carries must agree with its place in the list, so that both
            // lead to the same parameter.
            EXPECT_EQ (actual.index, i) << where;
            EXPECT_EQ (actual.getName(), expected.name) << where;
            // The casts turn the table's doubles into what the macro compares, so 0.1 becomes
            // 0.1f; it then allows a difference of four units in the last place.
            EXPECT_FLOAT_EQ (actual.min, (float) expected.min) << where;
            EXPECT_FLOAT_EQ (actual.max, (float) expected.max) << where;
            EXPECT_FLOAT_EQ (actual.interval, (float) expected.step) << where;
            // Wider than the other checks because some rows give a rounded skew, such as 0.63093,
            // where others give 0.6309298 or a logarithm. The rounding stays far below 0.0001.
            EXPECT_NEAR (actual.skew, expected.skew, 1.0e-4) << where;
            EXPECT_FLOAT_EQ (actual.defaultValue, (float) expected.defaultValue) << where;
            // Compared as a whole, with order and capitals, since a name's place is the value it
            // stands for: in the recorder's "On", "Off" the value 0 is "On".
            EXPECT_EQ (actual.valueNames, expected.valueNames) << where;
        }
    }
}
// Making a node is what records its flags, so a row makes its type first and asks the registry
// afterwards. The rows show that a flag is there; they do not say that a type has no others.
TEST (NodeFlags, AreRecordedAsTheirTypesAreMade)
{
    // Taken before the first node is made and held to the end of the test, so all the questions
    // below go through one handle.
    const NodePropertyRegistry::Handle registry;

    // Only the first row spells out std::tuple. It fixes the element type of the list, and the
    // plain braces after it are converted to that type. Two of the rows share UncompileableNode,
    // as the registry answers a flag with the ids of all types that have it.
    for (const auto& [create, id, flag] : { std::tuple { make<core::oscillator<1>>(), "oscillator", PropertyIds::IsProcessingVexaEvent },
                                            { make<core::clock_ramp<256>>(), "clock_ramp", PropertyIds::UseRingBuffer },
                                            { make<core::pitch_mod>(), "pitch_mod", PropertyIds::UncompileableNode },
                                            { make<analyse::fft>(), "fft", PropertyIds::UncompileableNode },
                                            { make<routing::send<cable::dynamic>>(), "send", PropertyIds::IsRoutingNode },
                                            { make<routing::public_mod>(), "public_mod", PropertyIds::IsPublicMod } })
    {
        OpaqueNode node;
        create (node);
        EXPECT_TRUE (registry->getNodeIds (flag).contains (id)) << id;
    }

    // The other direction: the loop has made an oscillator as well, and the flag of pitch_mod and
    // fft must not have reached it. A registry that listed each id under each flag would pass the
    // loop and fail here.
    EXPECT_FALSE (registry->getNodeIds (PropertyIds::UncompileableNode).contains ("oscillator"));

    // The flag belongs to single types, not to a namespace: analyse::fft has it and
    // analyse::oscilloscope does not. The node has to be made before the question, as otherwise
    // its id would be missing whatever its flags are. The first pair of parentheses after make
    // gets the function, the second calls it.
    OpaqueNode scope;
    make<analyse::oscilloscope>() (scope);
    EXPECT_FALSE (registry->getNodeIds (PropertyIds::UncompileableNode).contains ("oscilloscope"));
}
/** Only node types whose output follows the notes say that they process events: the header shows it. */
TEST (NodeFlags, OnlyNoteDrivenTypesSayTheyProcessEvents)
{
    using Holder = parameter::dynamic_base_holder;

    // The traits are static members, so they are read without making a node and the registry takes
    // no part. The first row fixes the tuple's type, and the traits of the other types have to
    // convert to it. Rows with false matter as much as those with true: midi_cc and voice_bang,
    // for instance, must not claim events. Holder only fills the place of the outputs in the
    // templates that ask for them.
    for (const auto& [id, traits, expected] : { std::tuple { "oscillator", core::oscillator<1>::traits, true },
                                                { "phasor", core::phasor<256>::traits, true },
                                                { "ahdsr", envelope::ahdsr<1, Holder>::traits, true },
                                                { "simple_ar", envelope::simple_ar<256, Holder>::traits, true },
                                                { "smoother", core::smoother<256>::traits, false },
                                                { "granulator", core::granulator::traits, false },
                                                { "file_player", core::file_player<1>::traits, false },
                                                { "extra_mod", core::extra_mod::traits, false },
                                                { "pitch_mod", core::pitch_mod::traits, false },
                                                { "global_mod", core::global_mod::traits, false },
                                                { "midi_cc", control::midi_cc<Holder>::traits, false },
                                                { "voice_bang", control::voice_bang<Holder>::traits, false } })
        EXPECT_EQ (traits.isProcessingVexaEvent, expected) << id;
}

/** What a control node type records about itself as it is made: its flags, the inputs it takes unscaled, and the
    namespace of the logics that its "Mode" chooses from. */
struct ControlFlags
{
    // Has to be called before the registry is asked, because the entries compared are those left
    // by making the node.
    std::function<void (OpaqueNode&)> create;
    // The key to the registry questions of the test, so it has to be the id the type gives itself:
    // pack_writer<2> goes by "pack2_writer".
    const char* id;
    // Complete with respect to the flags that the test goes through: one that is left out here is
    // expected to be absent. The order does not matter, as the list is only searched.
    std::vector<juce::Identifier> flags;
    // Here the order does matter, since the arrays are compared entry by entry. The list does not
    // follow from UseUnnormalisedModulation: minmax, file_analyser and tempo_sync have that flag
    // and no inputs listed, though the types that do list inputs all have it.
    std::vector<juce::Identifier> unscaled {};
    // Goes together with HasModeTemplateArgument: the rows that have this flag name a namespace,
    // and the others leave it empty.
    juce::String modeNamespace {};
};

// Stricter than the flag test above, as it compares in both directions: a flag that a type gains
// fails just like one that it loses.
TEST (ControlNodeFlags, AreThoseOfTheirParts)
{
    namespace ml = control::multilogic;
    using Holder = parameter::dynamic_base_holder;
    using namespace PropertyIds;

    // IsPolyphonic goes with the template, not with its argument: blend<1> and bipolar<256> both
    // have it. The pair pma and pma_unscaled shows what the unscaled form adds, namely the flag
    // UseUnnormalisedModulation and the inputs "Value" and "Add", but not "Multiply". The pack
    // writer and resizer have none of the flags, not even IsControlNode, so their rows hold an
    // empty list, which is still checked flag by flag. The smoothed parameters, midi, timer,
    // tempo_sync, transport and ppq also go without IsControlNode.
    const std::vector<ControlFlags> cases {
        { make<ml::node<ml::bipolar>::type<256>>(), "bipolar", { IsControlNode, IsPolyphonic } },
        { make<ml::node<ml::blend>::type<1>>(), "blend", { IsControlNode, IsPolyphonic } },
        { make<ml::node<ml::pma>::type<1>>(), "pma", { IsControlNode, IsPolyphonic } },
        { make<ml::node<ml::pma_unscaled>::type<256>>(), "pma_unscaled", { IsControlNode, IsPolyphonic, UseUnnormalisedModulation }, { "Value", "Add" } },
        { make<ml::node<ml::minmax>::type<1>>(), "minmax", { IsControlNode, IsPolyphonic, UseUnnormalisedModulation } },
        { make<ml::node<ml::logic_op>::type<1>>(), "logic_op", { IsControlNode, IsPolyphonic } },
        { make<ml::node<ml::bang>::type<1>>(), "bang", { IsControlNode, IsPolyphonic, UseUnnormalisedModulation }, { "Value" } },
        { make<ml::node<ml::change>::type<256>>(), "change", { IsControlNode, IsPolyphonic, UseUnnormalisedModulation }, { "Value" } },
        { make<ml::node<ml::delay_cable>::type<1>>(), "delay_cable", { IsControlNode, IsPolyphonic, UseUnnormalisedModulation }, { "Value" } },
        { make<control::pack_resizer>(), "pack_resizer", {} },
        { make<control::pack_writer<2>>(), "pack2_writer", {} },
        { make<control::sliderbank<ControlOutputs>>(), "sliderbank", { IsControlNode } },
        { make<control::cable_pack<Holder>>(), "cable_pack", { IsControlNode } },
        { make<control::cable_table<Holder>>(), "cable_table", { IsControlNode } },
        { make<control::normaliser<Holder>>(), "normaliser", { IsControlNode } },
        { make<control::random<Holder>>(), "random", { IsControlNode } },
        { make<control::input_toggle<Holder>>(), "input_toggle", { IsControlNode, UseUnnormalisedModulation }, { "Value1", "Value2" } },
        { make<control::converter<Holder, conversion_logic::dynamic>>(), "converter",
          { IsControlNode, UseUnnormalisedModulation, HasModeTemplateArgument }, { "Value" }, "conversion_logic" },
        { make<control::clone_forward<ControlOutputs>>(), "clone_forward", { IsControlNode, IsCloneCableNode, UseUnnormalisedModulation }, { "Value" } },
        { make<control::clone_cable<ControlOutputs, duplilogic::dynamic>>(), "clone_cable",
          { IsControlNode, IsCloneCableNode, IsProcessingVexaEvent, HasModeTemplateArgument }, {}, "duplilogic" },
        { make<control::clone_pack<ControlOutputs>>(), "clone_pack", { IsControlNode, IsCloneCableNode } },
        { make<control::xfader<ControlOutputs, faders::dynamic>>(), "xfader", { IsControlNode, HasModeTemplateArgument }, {}, "faders" },
        { make<control::xy<ControlOutputs>>(), "xy", { IsControlNode } },
        { make<control::resetter<Holder>>(), "resetter", { IsControlNode } },
        { make<control::smoothed_parameter<1>>(), "smoothed_parameter",
          { IsPolyphonic, HasModeTemplateArgument, TemplateArgumentIsPolyphonic }, {}, "smoothers" },
        { make<control::smoothed_parameter_unscaled<256>>(), "smoothed_parameter_unscaled",
          { IsPolyphonic, HasModeTemplateArgument, TemplateArgumentIsPolyphonic, UseUnnormalisedModulation }, { "Value" }, "smoothers" },
        { make<control::midi<midi_logic::dynamic>>(), "midi",
          { HasModeTemplateArgument, IsProcessingVexaEvent, TemplateArgumentIsPolyphonic }, {}, "midi_logic" },
        { make<control::timer<256, control::plyx_timer>>(), "timer",
          { IsPolyphonic, HasModeTemplateArgument, TemplateArgumentIsPolyphonic, IsOptionalPlyxNode }, {}, "timer_logic" },
        { make<control::midi_cc<Holder>>(), "midi_cc", { IsControlNode } },
        { make<control::voice_bang<Holder>>(), "voice_bang", { IsControlNode } },
        { make<control::file_analyser<Holder, file_analysers::dynamic>>(), "file_analyser",
          { IsControlNode, UseUnnormalisedModulation, HasModeTemplateArgument }, {}, "file_analysers" },
        { make<control::tempo_sync<1>>(), "tempo_sync", { IsPolyphonic, IsProcessingVexaEvent, UseUnnormalisedModulation } },
        { make<control::transport<256>>(), "transport", { IsPolyphonic } },
        { make<control::ppq<1>>(), "ppq", { IsPolyphonic } },
    };

    // Asked again for each row below. It is held over the whole loop, while the nodes come and go
    // with their rows.
    const NodePropertyRegistry::Handle registry;

    for (const auto& c : cases)
    {
        OpaqueNode node;
        c.create (node);
        // Guards the checks that follow. With a wrong id in the row, each "is absent" below would
        // hold without saying anything about the type.
        EXPECT_EQ (juce::String (node.getTraits().id), c.id);

        // The flags that this test knows. One that is not in this list, such as UseRingBuffer, is
        // never looked up, so adding it to a row alone would check nothing; it has to be added
        // here too, and then to the rows of the types that have it.
        for (const auto& flag : { IsControlNode, IsPolyphonic, IsCloneCableNode, UseUnnormalisedModulation, HasModeTemplateArgument,
                                  TemplateArgumentIsPolyphonic, IsOptionalPlyxNode, IsProcessingVexaEvent })
        {
            // True or false, the answer is compared either way. For "xy", which lists
            // IsControlNode alone, one lookup has to succeed and the other seven have to fail.
            const auto expected = std::find (c.flags.begin(), c.flags.end(), flag) != c.flags.end();
            // The message carries both id and flag, because this one line serves all rows and all
            // flags.
            EXPECT_EQ (registry->getNodeIds (flag).contains (c.id), expected) << c.id << " " << flag.toString();
        }

        // The row's vector is copied into a juce::Array, the type the registry's list is compared
        // with. A row without unscaled inputs gives an array of size 0, so a type that records an
        // input unexpectedly fails here.
        EXPECT_EQ (registry->getIdList (c.id), juce::Array<juce::Identifier> (c.unscaled.data(), (int) c.unscaled.size())) << c.id;
        // Asked for types without a mode too, so a namespace recorded for one of them would be
        // noticed.
        EXPECT_EQ (registry->getModeNamespace (c.id), c.modeNamespace) << c.id;
    }
}

} // namespace
} // namespace nodalis
