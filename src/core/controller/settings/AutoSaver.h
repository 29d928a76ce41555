#pragma once

#include "core/controller/settings/VexaSettings.h"

namespace vexa
{
/** The timer behind the auto-save settings. The host saves a plug-in's state, so its ticks have nothing to do. */
class AutoSaver final : public juce::Timer
{
public:
    explicit AutoSaver (const VexaSettings::Data& data) : settings (data) {}

    bool isEnabledInSettings() const { return settings.getSetting ("EnableAutosave"); }

    /** In minutes. */
    int getIntervalSetting() const
    {
        const int minutes = settings.getSetting ("AutosaveInterval");
        return minutes >= 1 && minutes <= 30 ? minutes : 5;
    }

    void applySettings() { isEnabledInSettings() ? startTimer (getIntervalSetting() * 60000) : stopTimer(); }

private:
    void timerCallback() override {}

    const VexaSettings::Data& settings;
};
} // namespace vexa
