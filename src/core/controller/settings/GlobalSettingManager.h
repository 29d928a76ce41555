#pragma once

#include "base/containers/WeakListenerList.h"
#include "core/controller/settings/VexaSettings.h"

namespace vexa
{
class MainController;

/** The user's settings that lie outside any preset. All instances share their file: each reads it as it starts, and
    writes it as it ends.
*/
class GlobalSettingManager
{
public:
    class ScaleFactorListener
    {
    public:
        virtual ~ScaleFactorListener() = default;
        virtual void scaleFactorChanged (float newScaleFactor) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (ScaleFactorListener)
    };

    explicit GlobalSettingManager (const ProjectInfo&);
    virtual ~GlobalSettingManager();

    /** Reads the file, and passes the disk mode and the MIDI channels on. Nothing happens if the file is missing or damaged. */
    void restoreGlobalSettings (MainController&, bool checkPaths);
    juce::Result saveSettingsAsXml() const;
    juce::File getGlobalSettingsFile() const;

    VexaSettings::Data& getSettingsObject() noexcept { return settingsData; }

    /** Ignores a factor that is not finite and positive. */
    void setGlobalScaleFactor (double, juce::NotificationType = juce::dontSendNotification);
    double getGlobalScaleFactor() const noexcept { return scaleFactor; }

    void addScaleFactorListener (ScaleFactorListener* listener) { scaleFactorListeners.add (listener); }
    void removeScaleFactorListener (ScaleFactorListener* listener) { scaleFactorListeners.remove (listener); }

    /** What the voice limits are multiplied by. */
    float getVoiceAmountFactor() const noexcept;

    std::atomic<int> diskMode { 0 };
    std::atomic<int> voiceAmountMultiplier { 2 }; ///< Despite its name it divides: 1, 2, 4 or 8.
    std::atomic<int> channelData { 1 };           ///< See MidiChannelFilter::exportData().
    std::atomic<bool> allSamplesFound { false }, useOpenGL { false };
    std::atomic<double> globalBPM { -1.0 }; ///< Above 0 it overrides the host's tempo. It is not saved.

protected:
    const ProjectInfo project;

private:
    VexaSettings::Data settingsData;
    std::atomic<double> scaleFactor { 1.0 };
    WeakListenerList<ScaleFactorListener> scaleFactorListeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalSettingManager)
    const juce::WeakReference<GlobalSettingManager> firstReference { this }; // two threads must not race to make it
};
} // namespace vexa
