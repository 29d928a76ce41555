/*
 * Turns the audio driver, its device manager and several services of the controller into script
 * methods, which the constructor registers in groups. Getters ask the live objects at each call,
 * so no value here can go stale. The audio device methods start from getDeviceManager or
 * getCurrentDevice, either of which can be null, and their setters run through changeDevices,
 * which drops the value if there is no manager. Zoom and disk mode are static functions that need
 * just a controller, so they can be called without a Settings object.
 */
#include "scripting/api/Settings.h"

#include "core/controller/MainController.h"
#include "core/controller/SampleManager.h"
#include "core/controller/automation/MidiControllerAutomationHandler.h"
#include "core/controller/files/FrontendHandler.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/controller/settings/VexaSettings.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/services/log/DebugLogger.h"
#include "scripting/objects/ScriptFile.h"

namespace vexa::ScriptingApi
{
namespace
{
// Builds the array element by element, since scripts take an array of var. An empty list becomes
// an empty array, not undefined.
juce::var toArray (const juce::StringArray& texts)
{
    juce::Array<juce::var> result;

    for (const auto& text : texts)
        result.add (text);

    return result;
}

/** A text of the open device, or "" without one. */
template <const juce::String& (juce::AudioIODevice::*text)() const noexcept>
juce::String describeOpenDevice (Settings& s)
{
    // The getter is a template argument, so this one body serves both the type name and the name
    // of the device.
    auto* device = s.getCurrentDevice();
    return device != nullptr ? (device->*text)() : juce::String();
}

/** A change of the device setup, which inside a host has no devices to change. */
template <auto change, typename Value>
void changeDevices (Settings& s, Value value)
{
    // Without a manager the value is dropped silently. The setter is a template argument, and each
    // registration spells out the value's type, which gives addMethod a concrete signature to
    // bind.
    if (s.getDeviceManager() != nullptr)
        (s.driver.*change) (value);
}

// Both tracing methods do nothing but report this text.
constexpr auto perfettoMissing = "Perfetto is not enabled, make sure to compile your project / VEXA with PERFETTO=1";
} // namespace

Settings::Settings (ScriptHost* owner, MainController& mainController)
    : ScriptingObject (owner), controller (mainController), driver (mainController.getSettingManager())
{
    addMethod ("getZoomLevel", [] (Settings& s) { return getZoomLevel (s.controller); });
    addMethod ("setZoomLevel", [] (Settings& s, double level) { setZoomLevel (s.controller, level); });
    addMethod ("getDiskMode", [] (Settings& s) { return s.driver.diskMode.load(); });
    addMethod ("setDiskMode", [] (Settings& s, int mode) { setDiskMode (s.controller, mode); });

    addDeviceMethods();
    addMidiMethods();
    addOtherMethods();
}

double Settings::getZoomLevel (MainController& controller)
{
    // The detour through float leaves single precision: a factor of 1.1 reads as about 1.10000002,
    // so a script should not compare it for equality.
    return (double) (float) controller.getSettingManager().getGlobalScaleFactor();
}

void Settings::setZoomLevel (MainController& controller, double level)
{
    // Values outside the range are clamped, not refused: 3.0 becomes 2.0 and 0.1 becomes 0.25. The
    // notification is asynchronous, so listeners may hear of the change after this call has
    // returned.
    controller.getSettingManager().setGlobalScaleFactor (juce::jlimit (0.25, 2.0, level), juce::sendNotificationAsync);
}

void Settings::setDiskMode (MainController& controller, int mode)
{
    // The mode has to go to both places: getDiskMode reads the driver's copy, while the sample
    // manager is told separately. With only one of the lines, the reported mode and the one given
    // to the sample manager would drift apart.
    controller.getSettingManager().diskMode = mode;
    controller.getSampleManager().setDiskMode (mode);
}

juce::AudioDeviceManager* Settings::getDeviceManager() const noexcept { return driver.getDeviceManager(); }

// Null has two causes, no device manager or a manager with no open device, and callers can't tell
// them apart here.
juce::AudioIODevice* Settings::getCurrentDevice() const noexcept
{
    auto* manager = getDeviceManager();
    return manager != nullptr ? manager->getCurrentAudioDevice() : nullptr;
}

void Settings::addDeviceMethods()
{
    addMethod ("getAvailableDeviceTypes",
               [] (Settings& s)
               {
                   // Stays empty without a manager, so the script still gets an array it can loop
                   // over.
                   juce::StringArray names;

                   if (auto* manager = s.getDeviceManager())
                       for (auto* type : manager->getAvailableDeviceTypes())
                           names.add (type->getTypeName());

                   return toArray (names);
               });

    addMethod<&describeOpenDevice<&juce::AudioIODevice::getTypeName>> ("getCurrentAudioDeviceType");
    addMethod<&changeDevices<&AudioProcessorDriver::setAudioDeviceType, const juce::String&>> ("setAudioDeviceType");
    addMethod<&Settings::getAvailableDeviceNames> ("getAvailableDeviceNames");
    addMethod<&describeOpenDevice<&juce::AudioIODevice::getName>> ("getCurrentAudioDevice");
    addMethod<&changeDevices<&AudioProcessorDriver::setAudioDevice, const juce::String&>> ("setAudioDevice");
    // The device is passed on even when it is null, so getChannelPairs has to accept that. The
    // same goes for getBufferSizes and getSampleRates below.
    addMethod ("getAvailableOutputChannels", [] (Settings& s) { return toArray (VexaSettings::getChannelPairs (s.getCurrentDevice())); });
    addMethod<&Settings::getCurrentOutputChannel> ("getCurrentOutputChannel");

    addMethod<&changeDevices<&AudioProcessorDriver::setOutputChannelPair, int>> ("setOutputChannel");

    addMethod ("getAvailableBufferSizes",
               [] (Settings& s)
               {
                   juce::Array<juce::var> sizes;

                   for (auto size : VexaSettings::getBufferSizes (s.getCurrentDevice()))
                       sizes.add (size);

                   return juce::var (sizes);
               });

    // The size comes from the driver, so the test is for the manager and not for an open device.
    // Inside a host the answer is 0.
    addMethod ("getCurrentBufferSize", [] (Settings& s) { return s.getDeviceManager() != nullptr ? s.driver.getCurrentBlockSize() : 0; });

    addMethod<&changeDevices<&AudioProcessorDriver::setCurrentBlockSize, int>> ("setBufferSize");

    addMethod ("getAvailableSampleRates",
               [] (Settings& s)
               {
                   juce::StringArray rates;

                   // Rates are listed as text, and "%g" writes 44100.0 as "44100". It keeps six
                   // significant digits, enough for 192000 to come out in full.
                   // getCurrentSampleRate and setSampleRate work with numbers instead.
                   for (auto rate : VexaSettings::getSampleRates (s.getCurrentDevice()))
                       rates.add (juce::String::formatted ("%g", rate));

                   return toArray (rates);
               });

    addMethod ("getCurrentSampleRate",
               [] (Settings& s)
               {
                   auto* device = s.getCurrentDevice();
                   // Here -1 marks the lack of an open device, where the text getters give an
                   // empty string.
                   return device != nullptr ? device->getCurrentSampleRate() : -1.0;
               });

    addMethod<&changeDevices<&AudioProcessorDriver::setCurrentSampleRate, double>> ("setSampleRate");
}

juce::var Settings::getAvailableDeviceNames() const
{
    auto* manager = getDeviceManager();

    if (manager == nullptr)
        return juce::Array<juce::var>();

    auto* current = manager->getCurrentDeviceTypeObject();

    // Besides the membership test, getAvailableDeviceTypes scans for devices if that is still due.
    // JUCE needs a type to be scanned before getDeviceNames is called on it.
    if (current == nullptr || ! manager->getAvailableDeviceTypes().contains (current))
        return juce::Array<juce::var>();

    // The argument false asks for the output devices, not the inputs.
    return toArray (current->getDeviceNames (false));
}

int Settings::getCurrentOutputChannel() const
{
    auto* device = getCurrentDevice();

    if (device == nullptr)
        return 0;

    // Turns the highest active channel into the index of its pair, counted from 0: channels 0 and
    // 1 give (1 - 1) / 2 = 0, channels 2 and 3 give (3 - 1) / 2 = 1. With no active channel the
    // highest bit is -1, and so is the result.
    return (device->getActiveOutputChannels().getHighestBit() - 1) / 2;
}

void Settings::addMidiMethods()
{
    addMethod ("getCurrentVoiceMultiplier", [] (Settings& s) { return s.driver.voiceAmountMultiplier.load(); });
    addMethod ("setVoiceMultiplier", [] (Settings& s, int multiplier) { s.driver.voiceAmountMultiplier = multiplier; });
    addMethod ("clearMidiLearn", [] (Settings& s) { s.controller.getMidiAutomationHandler().clear(); });

    // Asks JUCE's list of the system's inputs and not the device manager, so it needs no manager,
    // unlike the two methods that follow.
    addMethod ("getMidiInputDevices",
               []
               {
                   juce::StringArray names;

                   for (const auto& device : juce::MidiInput::getAvailableDevices())
                       names.add (device.name);

                   return toArray (names);
               });

    addMethod ("toggleMidiInput",
               [] (Settings& s, const juce::String& name, bool enabled)
               {
                   auto* manager = s.getDeviceManager();

                   if (manager == nullptr || name.isEmpty())
                       return;

                   // The script knows devices by name but the manager by identifier, hence the
                   // search. Names need not be unique, so each device of that name is switched.
                   for (const auto& device : juce::MidiInput::getAvailableDevices())
                       if (device.name == name)
                           manager->setMidiInputDeviceEnabled (device.identifier, enabled);
               });

    addMethod ("isMidiInputEnabled",
               [] (Settings& s, const juce::String& name)
               {
                   auto* manager = s.getDeviceManager();

                   // Answers for the first device of that name. An unknown name gives false, just
                   // like a device that is switched off.
                   if (manager != nullptr)
                       for (const auto& device : juce::MidiInput::getAvailableDevices())
                           if (device.name == name)
                               return manager->isMidiInputDeviceEnabled (device.identifier);

                   return false;
               });

    addMethod ("toggleMidiChannel",
               [] (Settings& s, int index, bool enabled)
               {
                   auto& filter = s.controller.getMainSynthChain()->getChannelFilter();

                   // Index 0 means all channels at once. Scripts count single channels from 1 and
                   // the filter from 0, so index 1 becomes 0 and index 16 becomes 15.
                   if (index == 0)
                       filter.setAllChannelsEnabled (enabled);
                   else
                       filter.setChannelEnabled (index - 1, enabled);
               });

    addMethod ("isMidiChannelEnabled",
               [] (Settings& s, int index)
               {
                   const auto& filter = s.controller.getMainSynthChain()->getChannelFilter();
                   // Uses the numbering of toggleMidiChannel: 0 asks about all channels, 10 asks
                   // the filter for its channel 9.
                   return index == 0 ? filter.areAllChannelsEnabled() : filter.isChannelEnabled (index - 1);
               });
}

void Settings::addOtherMethods()
{
    addMethod ("getUserDesktopSize",
               []
               {
                   // There may be no primary display, and then the script gets [0, 0]. The user
                   // area leaves out what the system reserves, such as a task bar.
                   const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
                   const auto area = display != nullptr ? display->userArea : juce::Rectangle<int>();
                   return juce::var (juce::Array<juce::var> { area.getWidth(), area.getHeight() });
               });

    addMethod ("isOpenGLEnabled", [] (Settings& s) { return s.driver.useOpenGL.load(); });
    addMethod ("setEnableOpenGL", [] (Settings& s, bool enabled) { s.driver.useOpenGL = enabled; });

    addMethod ("setEnableDebugMode",
               [] (Settings& s, bool enabled)
               {
                   auto& logger = s.controller.getDebugLogger();
                   enabled ? logger.startLogging() : logger.stopLogging();
               });

    addMethod ("setSampleFolder",
               [] (Settings& s, const juce::var& folder)
               {
                   // Anything but a file object that names an existing directory is ignored
                   // without a message. The result of setSampleLocation is dropped on purpose, so
                   // a script isn't told whether the folder was accepted.
                   if (const auto* file = ScriptingObjects::ScriptFile::fromVar (folder); file != nullptr && file->getFile().isDirectory())
                       (void) s.controller.getFrontendHandler().setSampleLocation (file->getFile());
               });

    addMethod ("startPerfettoTracing", [] (Settings& s) { s.reportSoftError (perfettoMissing); });
    // The argument is accepted but not read.
    addMethod ("stopPerfettoTracing", [] (Settings& s, const juce::var&) { s.reportSoftError (perfettoMissing); });

    // It must neither end nor damage the host, so it does nothing.
    addMethod ("crashAndBurn", [] {});
}
} // namespace vexa::ScriptingApi
