/*
 * Builds modules by type id from a registry and compares the type, name and description they
 * report with a table of fixed texts. The registration functions fill the registry first; the loop
 * then creates one module per row, checks it and destroys it before the next. Texts are compared
 * in full, so a changed letter or a lost blank at the end makes its row fail.
 */
#include "core/processors/Processor.h"
#include "core/processors/registry/ModuleRegistry.h"
#include "core/support/TestController.h"
#include "modules/effects/EffectModules.h"
#include "modules/hardcoded/HardcodedModules.h"
#include "modules/midi/MidiModules.h"

#include <gtest/gtest.h>

namespace vexa::test
{
namespace
{
TEST (ModuleTexts, NameAndDescribeEachModuleAsItIsKnown)
{
    // The modules get a pointer to the controller, so it is declared first and outlives them.
    TestController controller;
    auto& registry = controller.getModuleRegistry();
    registerEffectModules (registry);
    registerHardcodedModules (registry);
    registerMidiModules (registry);

    // The loop unpacks a row by position. As the three fields share one type, swapping two of them
    // still compiles and makes the checks compare the wrong texts.
    struct Texts
    {
        const char* type;
        const char* name;
        const char* description;
    };

    // The hosted networks' master effect and modulator have their type and their name the other way round.
    const Texts modules[] {
        { "Hardcoded Master FX", "HardcodedMasterFX", "A master effect wrapper around a compiled DSP network" },
        { "HardcodedPolyphonicFX", "Hardcoded Polyphonic FX", "A polyphonic hardcoded FX." },
        { "Hardcoded Timevariant Modulator", "HardcodedTimeVariantModulator",
          "Atime variant modulator wrapper around a compiled DSP network" },
        { "SlotFX", "Effect Slot", "A placeholder for another effect that can be swapped dynamically." },
        { "Convolution", "Convolution Reverb", "A convolution reverb effect." },
        { "PhaseFX", "Phase FX", "A general purpose phase effect used for phasers." },
        { "RouteFX", "Routing Matrix",
          "A signal chain tool that allows to duplicate and send the signal to other channels to build AUX signal paths." },
        { "ChokeGroupProcessor", "Choke Group Processor", "Kills notes when another choke group processor receives a note on." },
        { "ShapeFX", "Shape FX", "A general purpose waveshaper effect. " },
        { "PolyshapeFX", "Polyshape FX", "A polyphonic wave shaper." },
        { "Saturator", "Saturator", "deprecated" },
        { "Dynamics", "Dynamics", "A general purpose dynamics processor based on chunkware's SimpleCompressor" },
        { "Chorus", "Chorus", "A simple chorus effect." },
        { "SimpleGain", "Simple Gain", "A utility effect that allows smooth gain changes, static delays and panning." },
        { "Delay", "Delay", "A stereo delay effect" },
        { "StereoFX", "Stereo FX", "A polyphonic stereo panner." },
        { "EmptyFX", "Empty", "A simple effect that does nothing." },
        { "MidiMetronome", "MidiMetronome", "A simple metronome that connects to a MIDI player." },
        { "SimpleReverb", "Simple Reverb", "a algorithmic reverb based on Freeverb." },
        { "CurveEq", "Parametriq EQ", "A parametric EQ with a variable amount of filter bands." },
        { "HarmonicFilter", "Harmonic Filter",
          "A set of tuned hi-resonant peak filters that are set to the root frequency and harmonics of each note" },
        { "HarmonicFilterMono", "Harmonic Filter Monophonic",
          "A set of tuned hi-resonant peak filters that are set to the root frequency and harmonics of the last played note" },
        { "PolyphonicFilter", "Filter", "The filter module of VEXA." },
    };

    for (const auto& [type, name, description] : modules)
    {
        // The type is both the lookup key and the id handed to the new module. SlotFX gets the id
        // "SlotFX" and still has to answer "Effect Slot" to getName.
        const auto module = registry.create (type, { &controller, type, 8, ModulationMode::GainMode });
        // Ends the test at a type that can't be made, as the lines below would dereference null. A
        // wrong text fails its own row and the loop goes on.
        ASSERT_NE (module, nullptr) << type;
        EXPECT_EQ (module->getType().toString(), type);
        EXPECT_EQ (module->getName(), name) << type;
        EXPECT_EQ (module->getDescription(), description) << type;
    }
}
} // namespace
} // namespace vexa::test
