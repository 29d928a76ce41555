Engine.loadAudioFilesIntoPool();
Content.makeFrontInterface(770, 350);

// In the order of the selector's items. Saved sessions store the position, so new ones go at the end.
const var impulses = [
    "{PROJECT_FOLDER}Angelic.wav",
    "{PROJECT_FOLDER}Astral Nebula.wav",
    "{PROJECT_FOLDER}Cinematic Love.wav",
    "{PROJECT_FOLDER}Covered In Light.wav",
    "{PROJECT_FOLDER}Forest Flow.wav",
    "{PROJECT_FOLDER}Muted Dream.wav",
    "{PROJECT_FOLDER}Ohm Haven.wav",
    "{PROJECT_FOLDER}River Reverie.wav",
    "{PROJECT_FOLDER}Solar Wind.wav",
    "{PROJECT_FOLDER}Soothing Stream.wav",
    "{PROJECT_FOLDER}Stadium Vox.wav"
];

const var reverb = Synth.getAudioSampleProcessor("HardcodedMasterFX1");

inline function onImpulseChosen(component, value)
{
    if (value >= 1 && value <= impulses.length)
        reverb.setFile(impulses[parseInt(value) - 1]);
};

Content.getComponent("ComboBox1").setControlCallback(onImpulseChosen);

function onNoteOn()
{
}

function onNoteOff()
{
}

function onController()
{
}

function onTimer()
{
}

function onControl(number, value)
{
}
