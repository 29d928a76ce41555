#pragma once

#include "scripting/language/objects/ScriptingObject.h"

namespace vexa
{
class MainController;
class AudioProcessorDriver;
} // namespace vexa

namespace vexa::ScriptingApi
{
/** The script object "Settings": the user's settings of zoom, streaming, audio and MIDI devices, MIDI channels, sample
    folder and debug log. It keeps nothing of its own, and saves nothing. Inside a host there are no devices, and each
    device method gives its empty result. Thread of the calling script.
*/
class Settings final : public ScriptingObject, public ApiClass
{
public:
    Settings (ScriptHost*, MainController&);

    juce::Identifier getObjectName() const override { return "Settings"; }

    /** Engine's methods of the same names are these. */
    static double getZoomLevel (MainController&);
    static void setZoomLevel (MainController&, double);
    static void setDiskMode (MainController&, int);

    MainController& controller;
    AudioProcessorDriver& driver;

    /** Null inside a host. */
    juce::AudioDeviceManager* getDeviceManager() const noexcept;
    juce::AudioIODevice* getCurrentDevice() const noexcept;

private:
    void addDeviceMethods();
    void addMidiMethods();
    void addOtherMethods();
    juce::var getAvailableDeviceNames() const;
    int getCurrentOutputChannel() const;
};
} // namespace vexa::ScriptingApi
