/*
 * Finds the plug-in's binary from this program's own place on disk and hands it to the loader of
 * the format asked for.
 */
#include "host/HostedPlugin.h"

#include "host/Failure.h"

#include "base/platform/Platform.h"
#include "base/platform/XErrorGuard.h"

namespace host
{
juce::File HostedPlugin::getBinary (Format format)
{
    const auto programs = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    const juce::String name = "ZT Halvane v1";
    // A program in X/bin looks in X/plugins.
    return programs.getSiblingFile ("plugins").getChildFile (name + (format == Format::vst3 ? ".vst3" : vexa::platform::getLibrarySuffix()));
}

std::unique_ptr<HostedPlugin> HostedPlugin::load (Format format)
{
    const auto binary = getBinary (format);

    // A VST3 may be a folder, which a test for a plain file would refuse.
    if (! binary.exists())
        throw Failure ("the plug-in has not been built: " + binary.getFullPathName());

    return format == Format::vst3 ? loadVst3 (binary) : loadVst2 (binary);
}

std::unique_ptr<juce::Component> HostedPlugin::createView()
{
    // Done here, ahead of makeView(), so that no format's view can be made without it.
    vexa::platform::ignoreOwnXErrors();
    return makeView();
}
} // namespace host
