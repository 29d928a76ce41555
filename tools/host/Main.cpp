#include "host/DisplayErrors.h"
#include "host/Failure.h"
#include "host/Window.h"

#include <iostream>

#if ! JUCE_WINDOWS
#include <sys/stat.h>
#include <unistd.h>
#endif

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
              << "Latency: " << plugin.getLatencySamples() << " samples\n"
              << "Tail: " << plugin.getTailSeconds() << " s\n"
              << "Impulse response: " << Options::getImpulseName (plugin) << "\n"
              << "Spaces: " << Options::getImpulseNames().joinIntoString (", ") << "\n"
              << "Parameters:\n";

    const auto names = plugin.getParameterNames();

    for (int index = 0; index < names.size(); ++index)
        std::cout << "  " << names[index].paddedRight (' ', 8) << juce::String (plugin.getParameter (index), 2) << "\n";
}

/** Whether the file is where standard output goes, as /dev/stdout is, or the file or pipe that the shell sends it to. */
bool isStandardOutput ([[maybe_unused]] const juce::File& file)
{
#if JUCE_WINDOWS
    return false;
#else
    struct stat named {}, standard {};
    return stat (file.getFullPathName().toRawUTF8(), &named) == 0 && fstat (STDOUT_FILENO, &standard) == 0
           && named.st_dev == standard.st_dev && named.st_ino == standard.st_ino;
#endif
}

void run (const Options& options)
{
    const auto& files = options.files;
    const auto& command = options.command;

    // What was asked for is checked before anything is looked for.
    if (! ((command == "render" && files.size() == 2) || (command == "demo" && files.size() == 1)
           || (command == "open" && files.size() <= 1) || (command == "info" && files.empty())))
        throw Failure ("expected render IN OUT, demo OUT, open [IN] or info; see --help");

    // Taken as it stands, an empty name would be the current folder.
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i] == juce::File())
            throw Failure (command == "demo" || i == 1 ? "the output's name is empty" : "the input's name is empty");

    // Only the window needs a display. JUCE would take an unset one for ":0", which may be someone else's.
    if (options.command == "open")
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            throw Failure ("there is no display to open the window on, as DISPLAY is not set; render, demo and info need none");

        handleDisplayErrors();
    }
    else
    {
        keepAwayFromTheDisplay();
    }

    const auto loadPlugin = [&]
    {
        auto plugin = HostedPlugin::load (options.format);
        options.applyTo (*plugin);
        return plugin;
    };

    // Of nothing, the plug-in would make only silence.
    const auto readInput = [&]
    {
        auto clip = Clip::read (files[0]);

        if (clip.samples.getNumSamples() == 0)
            throw Failure (files[0].getFullPathName() + " holds no audio");

        return clip;
    };

    // A render gives the plug-in the options itself, in the order asked for.
    if (command == "render" || command == "demo")
    {
        const auto outputIndex = command == "render" ? 1 : 0;
        const auto& output = files[(size_t) outputIndex];
        const auto toStandardOutput = isStandardOutput (output);
        const auto input = command == "render" ? readInput() : Clip::makeDemo();
        render (*HostedPlugin::load (options.format), input, output, options);

        // Where the file itself went to standard output, a line there would end up in it.
        if (! toStandardOutput)
            std::cout << "Rendered " << options.fileNames[outputIndex] << std::endl;
    }
    else if (command == "open")
    {
        const auto clip = files.empty() ? std::nullopt : std::optional (readInput());
        const auto plugin = loadPlugin();

        // As when the window is closed, but before the program ends.
        setLastCallOnLostDisplay ([&] { saveState (*plugin, options); });
        showWindow (*plugin, clip);
        setLastCallOnLostDisplay (nullptr);
        saveState (*plugin, options);
    }
    else
    {
        printInfo (*loadPlugin());
    }
}
} // namespace
} // namespace host

int main (int argc, char** argv)
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    if (arguments.contains ("--help") || arguments.contains ("-h") || arguments[0] == "help")
    {
        std::cout << host::Options::getHelp();
        return 0;
    }

    if (arguments.contains ("--version"))
    {
        if (arguments.size() > 1)
        {
            std::cerr << "halvane-host: --version takes nothing else; see --help\n";
            return 1;
        }

        std::cout << "halvane-host " HALVANE_VERSION "\n";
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
