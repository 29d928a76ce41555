/*
 * Plays one WavetableSound, which loadWavetable swaps in, through voices that keep a raw pointer
 * to it. A voice takes its table position when its note starts and holds it for the whole note, so
 * moving TableIndexValue affects later notes only. It reports that position through voiceStarted,
 * and the display picks the table to show from the last one reported. The constructor adds no
 * sound, so there is none until a wavetable is loaded.
 */
#include "modules/synths/WavetableSynth.h"

#include "core/controller/MainController.h"
#include "core/controller/files/FrontendHandler.h"
#include "modules/synths/PitchedVoice.h"

namespace vexa
{
namespace
{
struct WavetableVoice final : PitchedVoice
{
    using PitchedVoice::PitchedVoice;

    void startNote (int noteNumber, float velocity, juce::SynthesiserSound* newSound, int pitchWheel) override
    {
        PitchedVoice::startNote (noteNumber, velocity, newSound, pitchWheel);
        // Null for a sound of another type; calculateBlock then writes silence.
        sound = dynamic_cast<WavetableSound*> (newSound);
        position = getOwnerSynth()->getAttribute (WavetableSynth::TableIndexValue);
        static_cast<WavetableSynth*> (getOwnerSynth())->voiceStarted (position);
    }

    void calculateBlock (int startSample, int numSamples) override
    {
        if (sound == nullptr)
        {
            voiceBuffer.clear (startSample, numSamples);
            return;
        }

        // The voice renders by itself rather than through renderMono, which makes one mono sample
        // for each phase; a stereo sound needs two.
        const auto* pitch = getOwnerSynth()->getPitchValues();
        const auto stereo = sound->isStereo();
        const auto cubic = static_cast<WavetableSynth*> (getOwnerSynth())->isCubicInterpolation();

        for (int i = startSample; i < startSample + numSamples; ++i)
        {
            voiceBuffer.setSample (0, i, sound->getSample (voiceUptime, position, 0, cubic));
            voiceBuffer.setSample (1, i, stereo ? sound->getSample (voiceUptime, position, 1, cubic) : voiceBuffer.getSample (0, i));

            voiceUptime += uptimeDelta * (pitch != nullptr ? (double) pitch[i] : 1.0);
            voiceUptime -= std::floor (voiceUptime);
        }

        // finishBlock isn't used, as it would copy the left side over a stereo sound's right side.
        applyGainModulation (startSample, numSamples);
        getOwnerSynth()->getEffectChain().renderVoice (getVoiceIndex(), voiceBuffer, startSample, numSamples);
    }

    // The synth holds the sound for as long as a voice may play it: replacing it resets every voice first.
    WavetableSound* sound = nullptr;
    float position = 0.0f;
};
} // namespace

WavetableSynth::WavetableSynth (MainController* controller, const juce::String& initialId, int numVoices)
    : ModulatorSynth (controller, initialId, numVoices)
{
    addParameterIds ({ "TableIndexValue" });

    for (int i = 0; i < numVoices; ++i)
        addVoice (new WavetableVoice (this));

    finaliseModChains();
}

float WavetableSynth::getAttribute (int index) const
{
    return index == TableIndexValue ? tableIndex.load() : ModulatorSynth::getAttribute (index);
}

float WavetableSynth::getDefaultValue (int index) const
{
    return index == TableIndexValue ? 0.0f : ModulatorSynth::getDefaultValue (index);
}

void WavetableSynth::setInternalAttribute (int index, float value)
{
    if (index == TableIndexValue)
        tableIndex = std::clamp (value, 0.0f, 1.0f);
    else
        ModulatorSynth::setInternalAttribute (index, value);
}

juce::ValueTree WavetableSynth::exportAsValueTree() const
{
    auto tree = ModulatorSynth::exportAsValueTree();
    saveAttribute (tree, TableIndexValue);
    return tree;
}

void WavetableSynth::restoreFromValueTree (const juce::ValueTree& tree)
{
    ModulatorSynth::restoreFromValueTree (tree);
    loadAttribute (tree, TableIndexValue);
}

void WavetableSynth::loadWavetable (const juce::AudioSampleBuffer& tables, int tableSize, bool reversed, int noteNumber)
{
    // Built before the lock is taken, so that copying the tables and measuring their peaks doesn't
    // hold up the audio thread.
    juce::ReferenceCountedObjectPtr<juce::SynthesiserSound> newSound = new WavetableSound (tables, tableSize, reversed, noteNumber);

    {
        const LockHelpers::ScopedTypeLock audioLock (getMainController(), LockHelpers::Type::AudioLock, isOnAir());
        // The voices go first, because clearSounds can free the sound they point to.
        resetAllVoices();
        clearSounds();
        addSound (newSound);
    }

    triggerWaveformUpdate();
}

WavetableSound* WavetableSynth::getWavetableSound() const noexcept
{
    return getNumSounds() > 0 ? dynamic_cast<WavetableSound*> (getSound (0).get()) : nullptr;
}

void WavetableSynth::voiceStarted (float position) noexcept
{
    lastStartedPosition = position;
    triggerWaveformUpdate();
}

float WavetableSynth::getDisplayTableValue() const noexcept
{
    const auto reversed = getWavetableSound() != nullptr ? getWavetableSound()->getReversedValue() : 0.0f;
    const auto value = lastStartedPosition.load();
    // A reversed value of 1 turns 0.25 into 0.75, and 0 leaves it alone. The voice reads a
    // reversed sound from the far end, while the display indexes the tables in their stored order.
    return (1.0f - reversed) * value + (1.0f - value) * reversed;
}

juce::StringArray WavetableSynth::getWavetableList() const
{
    auto files = getMainController()->getFrontendHandler().getSubDirectory (FileHandlerBase::AudioFiles)
                     .findChildFiles (juce::File::findFiles, true, "*.vwt");

    // findChildFiles promises no order, so sorting keeps the list stable. Files of the same name
    // in different folders give equal entries.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) { return a.getFullPathName() < b.getFullPathName(); });

    juce::StringArray names;

    for (const auto& file : files)
        names.add (file.getFileNameWithoutExtension());

    return names;
}

WaveformBroadcaster::WaveformTable WavetableSynth::getWaveformTableValues (int)
{
    auto* sound = getWavetableSound();

    // A sound holds no tables when its source was shorter than one.
    if (sound == nullptr || sound->getNumTables() == 0)
        return {};

    // The display shows the nearest table instead of a blend: with 4 tables, 0.4 gives 1.2 and so
    // table 1.
    const auto index = juce::roundToInt (getDisplayTableValue() * (float) (sound->getNumTables() - 1));
    // The scale brings the table's peak to 1, so a peak of 0.5 is doubled; a silent table keeps a
    // scale of 1.
    const auto peak = sound->getPeak (index);
    return { { sound->getTable (index), (size_t) sound->getTableSize() }, peak > 0.0f ? 1.0f / peak : 1.0f };
}
} // namespace vexa
