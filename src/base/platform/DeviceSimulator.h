#pragma once

#include <juce_graphics/juce_graphics.h>

/** The kind of device that interfaces are laid out for. One setting for the whole process; any thread. */
namespace vexa::DeviceSimulator
{
enum class DeviceType
{
    Desktop = 0,
    iPad = 1,
    iPadAUv3 = 2,
    iPhone = 3,
    iPhoneAUv3 = 4
};

DeviceType getDeviceType() noexcept;
void setDeviceType (DeviceType) noexcept;
inline void setDesktop() noexcept { setDeviceType (DeviceType::Desktop); }

/** A plug-in on a tablet or phone, where every instance has to fit into one small allowance of memory. */
inline bool isMobilePlugin() noexcept
{
    const auto type = getDeviceType();
    return type == DeviceType::iPadAUv3 || type == DeviceType::iPhoneAUv3;
}

/** -1 is the current type, and an unknown number has no name. */
juce::String getDeviceTypeName (int type = -1);

/** The default size of an interface on the current device. */
juce::Rectangle<int> getDisplayResolution() noexcept;
} // namespace vexa::DeviceSimulator
