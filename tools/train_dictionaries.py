#!/usr/bin/env python3
"""Trains the four zstd dictionaries on made-up documents of each kind: train_dictionaries.py FOLDER

The results in src/compression/zstd/dictionaries are part of the file formats. Whatever was compressed with them
needs exactly those bytes, so a retrained dictionary has to be added under a new id, never put in their place.
"""

import pathlib
import random
import struct
import subprocess
import sys
import tempfile

rng = random.Random(1)

WORDS = ("Wet Dry Gain Mix Size Decay Attack Release Filter Cutoff Resonance Delay Feedback Width Drive Tone Level Pitch Rate Depth "
         "Piano Strings Pad Bass Lead Hall Plate Room Soft Bright Dark Warm Main Low High Sustain Staccato").split()
NOTES = "C C# D D# E F F# G G# A A# B".split()

MODULES = {
    "SimpleReverb": "RoomSize Damping WetLevel DryLevel Width FreezeMode",
    "Delay": "DelayTimeLeft DelayTimeRight FeedbackLeft FeedbackRight LowPassFreq HiPassFreq Mix TempoSync",
    "SimpleGain": "Gain Delay Width Balance InvertPolarity",
    "PolyphonicFilter": "Gain Frequency Q Mode Quality BipolarIntensity",
    "Hardcoded Master FX": "WetIn WetOut DryOut LPWet HPWet LPDry HPDry",
    "SimpleEnvelope": "Monophonic Retrigger Intensity Attack Release LinearMode",
    "LFO": "Intensity Frequency FadeIn WaveformType Legato TempoSync SmoothingTime",
    "Velocity": "Intensity UseTable Inverted DecibelMode",
}

STATEMENTS = (
    'const var {a} = Content.addKnob("{a}", {n}, {m});', 'const var {a} = Content.getComponent("{a}");',
    'const var {a} = Synth.getEffect("{b}");', 'const var {a} = Synth.getModulator("{b}");', "Content.makeFrontInterface({n}, {m});",
    'inline function on{a}Control(component, value)\n{{\n\t{b}.setAttribute({b}.{c}, value);\n}};\n',
    'Content.getComponent("{a}").setControlCallback(on{a}Control);', '{a}.set("text", "{b}");', '{a}.set("visible", false);',
    "for (i = 0; i < {a}.length; i++)\n{{\n\t{a}[i].setValue({n});\n\t{a}[i].changed();\n}}\n", 'include("{a}.js");',
    "{a}.setPaintRoutine(function(g)\n{{\n\tg.setColour(Colours.white);\n\tg.fillRect([0, 0, this.getWidth(), this.getHeight()]);\n}});\n",
    "{a}.setMouseCallback(function(event)\n{{\n\tif (event.clicked)\n\t\tthis.repaint();\n}});\n", "Engine.loadAudioFilesIntoPool();",
    '{a}.setFile("{{PROJECT_FOLDER}}{b}.wav");', "namespace {a}\n{{\n\treg {b} = {n};\n}}\n", "Console.print({a}.getValue());",
    "if (Message.getNoteNumber() == {n})\n\tMessage.ignoreEvent(true);\nelse\n\t{a} = Message.getVelocity();\n",
)
CALLBACKS = "onNoteOn()", "onNoteOff()", "onController()", "onTimer()", "onControl(number, value)"


def count(n):
    """JUCE's compressed integer."""
    digits = n.to_bytes((n.bit_length() + 7) // 8, "little")
    return bytes([len(digits)]) + digits


def value(v):
    if isinstance(v, bool):
        payload = b"\2" if v else b"\3"
    elif isinstance(v, int):
        payload = b"\1" + struct.pack("<i", v)
    elif isinstance(v, float):
        payload = b"\4" + struct.pack("<d", v)
    else:
        payload = b"\5" + v.encode() + b"\0"
    return count(len(payload)) + payload


def tree(kind, children=(), **properties):
    """JUCE's stream form of a value tree."""
    return (kind.encode() + b"\0" + count(len(properties)) + b"".join(k.encode() + b"\0" + value(v) for k, v in properties.items())
            + count(len(children)) + b"".join(children))


def some(make, most):
    return [make() for _ in range(rng.randint(1, most))]


def name():
    return "".join(rng.sample(WORDS, 2))


def number():
    return rng.choice([0.0, 1.0, 0.5, -100.0, 20000.0, round(rng.random(), 2)])


def script():
    lines = some(lambda: rng.choice(STATEMENTS).format(a=name(), b=name(), c=rng.choice(WORDS), n=rng.randrange(800), m=rng.randrange(600)), 40)
    return "\n".join(lines) + "".join(f"\nfunction {callback}\n{{\n\t\n}}\n" for callback in CALLBACKS)


def control():
    return tree("Control", type=rng.choice(["ScriptSlider", "ScriptButton", "ScriptComboBox", "ScriptPanel"]), id=name(), value=number())


def processor(kind, ident, children=(), extra=(), **properties):
    states = tree("EditorStates", BodyShown=rng.random() < 0.5, Visible=True, Solo=False)
    return tree("Processor", [states, tree("ChildProcessors", children), *extra], Type=kind, ID=ident, Bypassed=False, **properties)


def routing():
    return tree("RoutingMatrix", NumSourceChannels=2, Channel0=0, Send0=-1, Channel1=1, Send1=-1)


def module():
    kind = rng.choice(list(MODULES))
    return processor(kind, f"{kind}{rng.randint(1, 4)}", extra=[routing()], **{p: number() for p in MODULES[kind].split()})


def component():
    return tree("Component", type="ScriptSlider", id=name(), x=rng.randrange(800), y=rng.randrange(400), width=128, height=48, text=name(),
                processorId=name(), parameterId=rng.choice(WORDS), min=number(), max=number(), isPluginParameter=True,
                pluginParameterName=name(), filmstripImage="{PROJECT_FOLDER}" + name() + ".png", numStrips=128)


def preset():
    content = [tree("Content", some(control, 6)), tree("ContentProperties", some(component, 4))]
    chains = [processor("MidiProcessorChain", "Midi Processor", [processor("ScriptProcessor", "Interface", extra=content, Script=script()[-400:])]),
              processor("ModulatorChain", "GainModulation", some(module, 2), Intensity=1.0),
              processor("ModulatorChain", "PitchModulation", Intensity=0.0), processor("EffectChain", "FX", some(module, 3))]
    return processor("SynthChain", name(), chains, [routing(), tree("macro_controls"), tree("MidiAutomation"), tree("MPEData", Enabled=False)],
                     Gain=1.0, Balance=0.0, VoiceLimit=64.0, KillFadeTime=20.0, IconColour="0")


def user_presets():
    def file():
        state = [tree("Content", some(control, 20), Processor="Interface"), tree("MidiAutomation"), tree("MPEData", Enabled=False)]
        return tree("PresetFile", [tree("Preset", state, Version="1.0.0")], FileName=name(), isDirectory=False)

    return tree("UserPresets", some(lambda: tree("Directory", some(file, 3), FileName=name(), isDirectory=True), 2))


def sample_map():
    ident = name()

    def sample():
        key, group, offset = rng.randrange(21, 109), rng.randint(1, 4), rng.randrange(5000) * 4096
        return tree("sample", Root=key, LoKey=key - 1, HiKey=key + 1, LoVel=rng.choice([0, 64]), HiVel=127, RRGroup=group,
                    FileName=f"{{PROJECT_FOLDER}}{ident}/{ident}_{NOTES[key % 12]}{key // 12 - 2}_RR{group}.wav", Volume=0, Pan=0, Pitch=0,
                    SampleStart=0, SampleEnd=rng.randrange(400000), LoopEnabled=rng.random() < 0.3, LoopStart=rng.randrange(40000),
                    LoopEnd=rng.randrange(400000), MonolithOffset=offset, MonolithLength=rng.randrange(100) * 4096, SampleRate=44100.0)

    return tree("samplemap", some(sample, 30), ID=ident, RRGroupAmount=4, MicPositions=";", SaveMode=2)


def external_files():
    scripts = some(lambda: tree("Script", FileName=name() + ".js", Content=script()), 3)
    return tree("ExternalFiles", [tree("ExternalScripts", scripts), tree("CustomFonts"), tree("MarkdownDocs"), tree("Networks")])


DICTIONARIES = {"Preset": (0x56580001, preset), "Javascript": (0x56580002, external_files),
                "UserPreset": (0x56580003, user_presets), "SampleMap": (0x56580004, sample_map)}


def main(folder):
    for kind, (ident, make) in DICTIONARIES.items():
        with tempfile.TemporaryDirectory() as samples:
            paths = [pathlib.Path(samples, f"{i:04}") for i in range(600)]
            for path in paths:
                path.write_bytes(make())
            subprocess.run(["zstd", "-q", "-f", "--train", "--maxdict=16384", f"--dictID={ident}", "-o", folder / f"{kind}.dict", *paths], check=True)


if __name__ == "__main__":
    main(pathlib.Path(sys.argv[1])) if len(sys.argv) == 2 else sys.exit(__doc__)
