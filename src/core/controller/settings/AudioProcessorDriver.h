#pragma once

#include "core/controller/settings/GlobalSettingManager.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace vexa
{
/** Adds the audio and MIDI devices of a processor that runs without a host. Inside a host there are none, and the device
    functions do nothing. Message thread.
*/
class AudioProcessorDriver final : public GlobalSettingManager
{
public:
    /** Their owner keeps these alive for as long as the driver. */
    struct Devices
    {
        juce::AudioDeviceManager& manager;
        juce::AudioProcessorPlayer& player;
        juce::AudioProcessor* processor;
        std::function<void (const juce::String&)> log;
    };

    using GlobalSettingManager::GlobalSettingManager;
    ~AudioProcessorDriver() override;

    void attachDevices (Devices newDevices) { devices.emplace (std::move (newDevices)); }

    /** Null inside a host. */
    juce::AudioDeviceManager* getDeviceManager() const noexcept { return devices ? &devices->manager : nullptr; }

    juce::File getDeviceSettingsFile() const;

    /** The stored device state, or null. */
    std::unique_ptr<juce::XmlElement> getSettings() const;
    void saveDeviceSettings() const;

    /** Falls back on the default devices if the state is null or can't be opened. */
    void initialiseDevices (const juce::XmlElement* state);

    /** Saves what the user has chosen, and opens it. */
    void applyDeviceSettings();

    /** Keeps the MIDI inputs. */
    void resetToDefaultDevices();

    /** Bit n is the system's n-th MIDI input. */
    juce::BigInteger getMidiInputState() const;
    int getCurrentBlockSize() const;

    void setAudioDeviceType (const juce::String& name);
    void setAudioDevice (const juce::String& outputName);
    void setCurrentBlockSize (int);
    void setCurrentSampleRate (double);
    void setOutputChannelPair (int pairIndex);

private:
    void changeSetup (const std::function<void (juce::AudioDeviceManager::AudioDeviceSetup&)>&);
    void openDefaultDevices();
    void log (const juce::String&) const;

    std::optional<Devices> devices;
};
} // namespace vexa
