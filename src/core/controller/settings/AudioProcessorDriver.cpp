/*
 * Opens the audio and MIDI devices, connects them to the processor through a player, and stores
 * the device setup in a settings file. A stored state goes through initialiseDevices(), which
 * falls back to the default devices if it is unusable. The setters change the running device
 * manager, whose state is written by saveDeviceSettings(), at the latest in the destructor.
 * Without `devices`, these methods do nothing or return an empty result.
 */
#include "core/controller/settings/AudioProcessorDriver.h"

namespace vexa
{
namespace
{
constexpr int numInputs = 0, numOutputs = 2;
}

AudioProcessorDriver::~AudioProcessorDriver() { saveDeviceSettings(); }

juce::File AudioProcessorDriver::getDeviceSettingsFile() const { return VexaSettings::getSettingsFileForId (project, "AudioSettings"); }

std::unique_ptr<juce::XmlElement> AudioProcessorDriver::getSettings() const
{
    return VexaSettings::readSettingsFile (getDeviceSettingsFile());
}

void AudioProcessorDriver::saveDeviceSettings() const
{
    // The manager returns null as long as no device has been chosen explicitly, and the settings
    // file is then left as it is.
    if (const auto state = devices ? devices->manager.createStateXml() : nullptr)
        VexaSettings::writeSettingsFile (getDeviceSettingsFile(), *state);
}

void AudioProcessorDriver::log (const juce::String& message) const
{
    // Relies on the caller having checked `devices`.
    if (devices->log != nullptr)
        devices->log (message);
}

void AudioProcessorDriver::openDefaultDevices()
{
    log ("Audio Driver Default Initialisation");

    if (const auto error = devices->manager.initialiseWithDefaultDevices (numInputs, numOutputs); error.isNotEmpty())
        log ("Error initialising with default settings: " + error);
}

void AudioProcessorDriver::initialiseDevices (const juce::XmlElement* state)
{
    if (! devices)
        return;

    auto& manager = devices->manager;

    if (state == nullptr || ! state->hasTagName ("DEVICESETUP"))
    {
        openDefaultDevices();
    }
    else if (const auto error = manager.initialise (numInputs, numOutputs, state, true);
             error.isNotEmpty() || manager.getCurrentAudioDevice() == nullptr)
    {
        // The error can be empty here, because having no current device after initialise() counts
        // as a failure too.
        log ("Error initialising with stored settings: " + error);
        openDefaultDevices();
    }

    // The player gets its processor before it is connected, so the first audio callback already
    // has something to play.
    devices->player.setProcessor (devices->processor);
    manager.addAudioCallback (&devices->player);
    // An empty identifier subscribes to all enabled MIDI inputs.
    manager.addMidiInputDeviceCallback ({}, &devices->player);
}

void AudioProcessorDriver::applyDeviceSettings()
{
    saveDeviceSettings();

    // If the manager has no explicit state, this passes null and the default devices are opened.
    if (devices)
        initialiseDevices (devices->manager.createStateXml().get());
}

void AudioProcessorDriver::resetToDefaultDevices()
{
    if (! devices)
        return;

    // Read before the manager is initialised again, so that the MIDI inputs can be put back as
    // they were.
    const auto enabled = getMidiInputState();
    const auto inputs = juce::MidiInput::getAvailableDevices();
    devices->manager.initialiseWithDefaultDevices (numInputs, numOutputs);

    for (int i = 0; i < inputs.size(); ++i)
        devices->manager.setMidiInputDeviceEnabled (inputs[i].identifier, enabled[i]);
}

juce::BigInteger AudioProcessorDriver::getMidiInputState() const
{
    // Bit i belongs to the i-th available input, so the result is only meaningful while that list
    // stays the same.
    juce::BigInteger enabled;

    if (devices)
    {
        const auto inputs = juce::MidiInput::getAvailableDevices();

        for (int i = 0; i < inputs.size(); ++i)
            enabled.setBit (i, devices->manager.isMidiInputDeviceEnabled (inputs[i].identifier));
    }

    return enabled;
}

int AudioProcessorDriver::getCurrentBlockSize() const
{
    // The player has no processor until initialiseDevices() has run, which gives 0.
    const auto* processor = devices ? devices->player.getCurrentProcessor() : nullptr;
    return processor != nullptr ? processor->getBlockSize() : 0;
}

//==============================================================================
void AudioProcessorDriver::changeSetup (const std::function<void (juce::AudioDeviceManager::AudioDeviceSetup&)>& change)
{
    if (! devices)
        return;

    // Starts from the current setup so that a setter changes its own field and keeps the rest.
    // Passing true marks the result as the user's choice, which makes it part of the saved state.
    auto setup = devices->manager.getAudioDeviceSetup();
    change (setup);
    devices->manager.setAudioDeviceSetup (setup, true);
}

void AudioProcessorDriver::setAudioDeviceType (const juce::String& name)
{
    if (devices && name.isNotEmpty())
        devices->manager.setCurrentAudioDeviceType (name, true);
}

void AudioProcessorDriver::setAudioDevice (const juce::String& outputName)
{
    changeSetup ([&] (auto& setup) { setup.outputDeviceName = outputName; });
}

void AudioProcessorDriver::setCurrentBlockSize (int size)
{
    changeSetup ([=] (auto& setup) { setup.bufferSize = size; });
}

void AudioProcessorDriver::setCurrentSampleRate (double sampleRate)
{
    changeSetup ([=] (auto& setup) { setup.sampleRate = sampleRate; });
}

void AudioProcessorDriver::setOutputChannelPair (int pairIndex)
{
    changeSetup (
        [=] (auto& setup)
        {
            // The manager ignores outputChannels while this flag is set.
            setup.useDefaultOutputChannels = false;
            setup.outputChannels.clear();
            // Pair 0 sets bits 0 and 1, pair 1 sets bits 2 and 3, the third and fourth outputs.
            setup.outputChannels.setRange (2 * pairIndex, 2, true);
        });
}
} // namespace vexa
