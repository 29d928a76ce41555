#include "base/platform/DeviceSimulator.h"

namespace vexa::DeviceSimulator
{
namespace
{
struct Device
{
    const char* name = "";
    int width = 0, height = 0;
};

Device getDevice (int type) noexcept
{
    static constexpr Device devices[] {
        { "Desktop", 1024, 768 }, { "iPad", 1024, 768 }, { "iPadAUv3", 1024, 335 }, { "iPhone", 568, 320 }, { "iPhoneAUv3", 568, 172 }
    };

    return (size_t) type < std::size (devices) ? devices[type] : Device();
}

std::atomic<DeviceType> current { DeviceType::Desktop };
} // namespace

DeviceType getDeviceType() noexcept { return current; }

void setDeviceType (DeviceType type) noexcept { current = type; }

juce::String getDeviceTypeName (int type) { return getDevice (type == -1 ? (int) getDeviceType() : type).name; }

juce::Rectangle<int> getDisplayResolution() noexcept
{
    const auto device = getDevice ((int) getDeviceType());
    return { device.width, device.height };
}
} // namespace vexa::DeviceSimulator
