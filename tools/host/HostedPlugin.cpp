#include "host/HostedPlugin.h"

#include "host/Failure.h"

#include "base/platform/XErrorGuard.h"

namespace host
{
juce::File HostedPlugin::getBinary (Format format)
{
    const auto programs = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    return programs.getSiblingFile ("plugins").getChildFile (format == Format::vst3 ? "ZT Halvane v1.vst3" : "ZT Halvane v1.so");
}

std::unique_ptr<HostedPlugin> HostedPlugin::load (Format format)
{
    const auto binary = getBinary (format);

    if (! binary.exists())
        throw Failure ("the plug-in has not been built: " + binary.getFullPathName());

    return format == Format::vst3 ? loadVst3 (binary) : loadVst2 (binary);
}

std::unique_ptr<juce::Component> HostedPlugin::createView()
{
    vexa::platform::ignoreOwnXErrors();
    return makeView();
}
} // namespace host
