/*
 * Keeps a set of user settings in atomics and mirrors them in an XML file. The constructor takes
 * the scale factor and the OpenGL flag from the audio settings' file. restoreGlobalSettings() then
 * reads the general file and hands values on to the controller, and the destructor writes that
 * file again. Every change of scale passes through setGlobalScaleFactor(), which filters it and
 * tells the listeners.
 */
#include "core/controller/settings/GlobalSettingManager.h"

#include "base/async/SafeAsyncCall.h"
#include "core/controller/SampleManager.h"
#include "core/controller/files/FrontendHandler.h"
#include "core/processors/synths/ModulatorSynthChain.h"

namespace vexa
{
GlobalSettingManager::GlobalSettingManager (const ProjectInfo& info) : project (info), settingsData (info)
{
    if (const auto xml = VexaSettings::readSettingsFile (VexaSettings::getSettingsFileForId (project, "AudioSettings")))
    {
        setGlobalScaleFactor ((float) xml->getDoubleAttribute ("SCALE_FACTOR", 1.0));
        useOpenGL = xml->getBoolAttribute ("OPEN_GL");
    }
}

GlobalSettingManager::~GlobalSettingManager() { saveSettingsAsXml(); }

juce::File GlobalSettingManager::getGlobalSettingsFile() const { return VexaSettings::getSettingsFileForId (project, "GeneralSettings"); }

void GlobalSettingManager::restoreGlobalSettings (MainController& controller, bool checkPaths)
{
    const auto xml = VexaSettings::readSettingsFile (getGlobalSettingsFile());

    if (xml == nullptr)
        return;

    // An attribute that is missing falls back on the value its member starts with, so a partial
    // file still gives a complete set.
    diskMode = xml->getIntAttribute ("DISK_MODE");
    setGlobalScaleFactor (xml->getDoubleAttribute ("SCALE_FACTOR", 1.0));
    channelData = xml->getIntAttribute ("MIDI_CHANNELS", 1);
    voiceAmountMultiplier = xml->getIntAttribute ("VOICE_AMOUNT_MULTIPLIER", 2);
    useOpenGL = xml->getBoolAttribute ("OPEN_GL");

    controller.getSampleManager().setDiskMode (diskMode);
    controller.getMainSynthChain()->getChannelFilter().restoreFromData (channelData);

    if (! checkPaths)
        return;

    // A stored SAMPLES_FOUND takes the place of checking each sample reference.
    if (xml->getBoolAttribute ("SAMPLES_FOUND"))
        controller.getFrontendHandler().setAllSamplesFound (true);
    else
        controller.getFrontendHandler().checkAllSampleReferences();
}

juce::Result GlobalSettingManager::saveSettingsAsXml() const
{
    juce::XmlElement xml ("GLOBAL_SETTINGS");
    xml.setAttribute ("DISK_MODE", diskMode.load());
    xml.setAttribute ("SCALE_FACTOR", scaleFactor.load());
    xml.setAttribute ("VOICE_AMOUNT_MULTIPLIER", voiceAmountMultiplier.load());
    xml.setAttribute ("MIDI_CHANNELS", channelData.load());
    xml.setAttribute ("SAMPLES_FOUND", allSamplesFound ? 1 : 0);
    xml.setAttribute ("OPEN_GL", useOpenGL ? 1 : 0);
    return VexaSettings::writeSettingsFile (getGlobalSettingsFile(), xml);
}

void GlobalSettingManager::setGlobalScaleFactor (double factor, juce::NotificationType notification)
{
    // The order matters: a NaN or a negative factor returns before the exchange and is not stored.
    // Setting 1.5 twice stops here the second time, as the exchange hands back 1.5, so listeners
    // hear of real changes only.
    if (! std::isfinite (factor) || factor <= 0.0 || scaleFactor.exchange (factor) == factor)
        return;

    const auto announce = [factor] (GlobalSettingManager& manager)
    { manager.scaleFactorListeners.call ([=] (ScaleFactorListener& listener) { listener.scaleFactorChanged ((float) factor); }); };

    if (notification == juce::sendNotificationSync)
        announce (*this);
    else if (notification != juce::dontSendNotification)
        SafeAsyncCall::callAsync (*this, announce);
}

float GlobalSettingManager::getVoiceAmountFactor() const noexcept
{
    const auto divisor = voiceAmountMultiplier.load();
    // A divisor of 4 gives 0.25. 1 and any unexpected value, such as 3, leave the voice limits as
    // they are.
    return divisor == 2 || divisor == 4 || divisor == 8 ? 1.0f / (float) divisor : 1.0f;
}
} // namespace vexa
