#include "host/DisplayErrors.h"
#include "host/Failure.h"
#include "host/Window.h"

#include <iostream>

namespace host
{
namespace
{
void printInfo (HostedPlugin& plugin)
{
    prepareSettled (plugin, 44100.0, 512);
    const auto identity = plugin.getIdentity();

    std::cout << identity.name << " " << identity.version << " by " << identity.maker << "\n"
              << "Category: " << identity.category << "\n"
              << "Channels: " << identity.numInputs << " in, " << identity.numOutputs << " out\n"
              << "Tail: " << plugin.getTailSeconds() << " s\n"
              << "Parameters:\n";

    const auto names = plugin.getParameterNames();

    for (int index = 0; index < names.size(); ++index)
        std::cout << "  " << names[index].paddedRight (' ', 8) << juce::String (plugin.getParameter (index), 2) << "\n";
}

void run (const Options& options)
{
    const auto& files = options.files;

    // Only the window needs a display.
    if (options.command == "open")
        handleDisplayErrors();
    else
        keepAwayFromTheDisplay();

    const auto loadPlugin = [&]
    {
        auto plugin = HostedPlugin::load (options.format);
        options.applyTo (*plugin);
        return plugin;
    };

    if (options.command == "render" && files.size() == 2)
    {
        const auto input = Clip::read (files[0]);
        render (*loadPlugin(), input, files[1], options);
    }
    else if (options.command == "demo" && files.size() == 1)
    {
        render (*loadPlugin(), Clip::makeDemo(), files[0], options);
    }
    else if (options.command == "open" && files.size() <= 1)
    {
        const auto clip = files.empty() ? std::nullopt : std::optional (Clip::read (files[0]));
        const auto plugin = loadPlugin();
        showWindow (*plugin, clip);
        saveState (*plugin, options);
    }
    else if (options.command == "info" && files.empty())
    {
        printInfo (*loadPlugin());
    }
    else
    {
        throw Failure ("expected render IN OUT, demo OUT, open [IN] or info; see --help");
    }
}
} // namespace
} // namespace host

int main (int argc, char** argv)
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    if (arguments.contains ("--help") || arguments.contains ("-h"))
    {
        std::cout << host::Options::help;
        return 0;
    }

    try
    {
        const juce::ScopedJuceInitialiser_GUI messageThread;
        host::run (host::Options::parse (arguments));
    }
    catch (const std::exception& failure)
    {
        std::cerr << "halvane-host: " << failure.what() << "\n";
        return 1;
    }
}
