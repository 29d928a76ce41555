/*
 * Turns the command line into an Options value, and later puts the parts that concern the
 * plug-in's state into a loaded plug-in. Parsing needs no plug-in: it checks numbers, the names of
 * spaces and which command takes which option, and throws Failure at the first problem. Parameter
 * names can only be checked by applyTo(), once there is a plug-in to ask. Impulse responses are
 * chosen by editing the selector in the saved state, where a space's number is its place in the
 * recipe table plus one.
 */
#include "host/Options.h"

#include "assets/ImpulseRecipes.h"
#include "base/files/Decoding.h"
#include "host/Failure.h"

#include <charconv>

namespace host
{
namespace
{
// The text ends with the heading of the list that getHelp() adds, so nothing can follow it here. A
// new option needs a place in this text, in knownOptions and, if it takes a value, in
// parseOption().
const char* const help = R"(Stands in for a workstation, and loads the built ZT Halvane v1.

  halvane-host render IN OUT   Renders a mono or stereo audio file to 32-bit float WAV at its own rate.
  halvane-host demo OUT        Renders a generated dry clip in the same way.
  halvane-host open [IN]       Shows the window, and loops IN through the plug-in if there is an audio device.
  halvane-host info            Prints the plug-in's identity, its latency, its parameters, its impulse response, and
                               the names of the spaces.
  halvane-host help            Prints this.

OUT may be a link, which stays one, or a device or a pipe, such as /dev/stdout, which gets the file once it is whole.

  --set NAME=VALUE     Sets the parameter that is shown as NAME to a value from 0 to 1. May be repeated.
  --impulse NAME       Selects an impulse response by the name of its space, such as "Forest Flow" (see below).
  --impulse-at SECONDS=NAME
                       Brings another impulse response in at that time of a render, whatever the block size: the state is
                       restored with it 0.1 s before, as a workstation's preset change does, and from the time on what
                       is played goes to the new space, over 20 ms, while the old one rings out on what it heard, in
                       music, in a pause or in a silence alike; two can ring out so beside the one in force, and a
                       further change while both still sound fades the older out, over 20 ms. A time sooner than 0.1 s
                       is restored before the first block, and the new space is in force from the start; it is refused
                       where the input sounds before it. A time at or after the end of the render, or no more than 0.1 s
                       after the change before, is refused too. May be repeated.
  --load-state FILE    Restores a saved state, before any other setting.
  --save-state FILE    Saves the state after rendering, or when the window is closed or its display is lost.
  --block N            Samples in each block that is rendered (512).
  --tail SECONDS       How long to go on after the input ends (what the plug-in reports).
  --format vst3|vst2   Which binary to load (vst3).
  --order ORDER        The order in which a render sets the plug-in up, as one workstation or another does:
                         settled      restores the state, turns the plug-in on, and lets every value settle (the default)
                         rate-late    turns it on at 44.1 kHz with blocks of 8192 samples, restores the state, and only
                                      then gives it the file's rate and the block size, while it is on
                         restore-late turns it on, then restores the state and renders at once
                         audio-thread as restore-late, but renders on a thread of its own, while the message thread
                                      restores the state and makes each change of impulse
  --realtime           Renders as a workstation plays, rather than as it exports.
  --version            Prints the version.

An option that a command makes no use of is refused. Only open needs a display. Ctrl-C stops a render, which then
leaves no file behind, and closes the window as a close does.

The spaces:
)";
} // namespace

juce::String Options::getHelp()
{
    juce::String text (help);

    for (const auto& name : getImpulseNames())
        text << "  " << name << "\n";

    return text;
}

// The names stand in the order of the recipes, so a place in this list is also an index into the
// table. findImpulse() relies on that.
juce::StringArray Options::getImpulseNames()
{
    juce::StringArray names;

    for (const auto& recipe : assets::impulseRecipes)
        names.add (recipe.name);

    return names;
}

namespace
{
// Both limits are allowed. They also appear in the message, where "what" names the option or the
// parameter at fault.
template <typename Number>
Number parseNumber (const juce::String& text, Number lowest, Number highest, const juce::String& what)
{
    const auto characters = text.toStdString();
    const auto* end = characters.data() + characters.size();
    Number value {};
    // Reads without regard to the locale, and skips no leading space or plus sign, so " 5" and
    // "+5" are refused.
    const auto result = std::from_chars (characters.data(), end, value);

    // The whole text must be used up: as an int, "512.5" stops at the point and is refused. The
    // comparison is negated so that "nan", which from_chars reads as a number, fails it too.
    if (result.ec != std::errc() || result.ptr != end || ! (value >= lowest && value <= highest))
        throw Failure (what + " takes a number from " + juce::String (lowest) + " to " + juce::String (highest) + ", not " + text.quoted());

    return value;
}

// A relative path is resolved against the current folder, while an absolute one stands as it is.
juce::File toFile (const juce::String& path) { return juce::File::getCurrentWorkingDirectory().getChildFile (path); }

int findImpulse (const juce::String& name)
{
    const auto names = Options::getImpulseNames();

    // Case is ignored both here and in the lookup below. If only one of them ignored it, a name
    // could pass and still give -1.
    if (! names.contains (name, true))
        throw Failure ("no impulse response is called " + name.quoted() + "; there are: " + names.joinIntoString (", "));

    return names.indexOf (name, true);
}

// Takes one option with its value. A repeated option replaces its earlier value, except for --set
// and --impulse-at, which collect theirs.
void parseOption (Options& options, const juce::String& option, const juce::String& value)
{
    if (option == "--set")
    {
        if (! value.containsChar ('='))
            throw Failure ("--set takes NAME=VALUE, not " + value.quoted());

        // Split at the last "=", so that a name may hold one itself: "A=B=0.5" sets "A=B" to 0.5.
        // Spaces around the name are dropped, but one before the number makes it invalid.
        const auto name = value.upToLastOccurrenceOf ("=", false, false).trim();
        options.settings.push_back ({ name, parseNumber (value.fromLastOccurrenceOf ("=", false, false), 0.0f, 1.0f, name) });
    }
    else if (option == "--format")
    {
        if (! value.equalsIgnoreCase ("vst3") && ! value.equalsIgnoreCase ("vst2"))
            throw Failure ("--format takes vst3 or vst2, not " + value.quoted());

        // Anything but the two names was refused above, so what is not vst3 is vst2.
        options.format = value.equalsIgnoreCase ("vst3") ? Format::vst3 : Format::vst2;
    }
    else if (option == "--order")
    {
        const std::pair<const char*, Options::Order> orders[] { { "settled", Options::Order::settled },
                                                                { "rate-late", Options::Order::rateLate },
                                                                { "restore-late", Options::Order::restoreLate },
                                                                { "audio-thread", Options::Order::audioThread } };
        // Unlike the format, the order is compared with its case.
        const auto found = std::ranges::find_if (orders, [&] (const auto& order) { return value == order.first; });

        if (found == std::end (orders))
            throw Failure ("--order takes settled, rate-late, restore-late or audio-thread, not " + value.quoted());

        options.order = found->second;
    }
    else if (option == "--impulse")
        options.impulseIndex = findImpulse (value);
    else if (option == "--impulse-at")
    {
        if (! value.containsChar ('='))
            throw Failure ("--impulse-at takes SECONDS=NAME, not " + value.quoted());

        // Split at the first "=", since the number comes first here and the rest is the name. The
        // limit is one day in seconds.
        const auto seconds = parseNumber (value.upToFirstOccurrenceOf ("=", false, false), 0.0, 86400.0, option);
        const auto change = Options::ImpulseChange { seconds, findImpulse (value.fromFirstOccurrenceOf ("=", false, false)) };
        auto& changes = options.impulseChanges;
        // Keeps the changes sorted by time, however they were given. A change goes in after those
        // of the same time: with 2 and 5 in the list, another 2 lands between them. How far apart
        // they lie is not checked here.
        changes.insert (std::ranges::upper_bound (changes, seconds, {}, &Options::ImpulseChange::seconds), change);
    }
    else if (option == "--load-state" || option == "--save-state")
    {
        // Taken as it stands, an empty name would be the current folder.
        if (value.isEmpty())
            throw Failure (option + " takes the name of a file, and was given an empty one");

        (option == "--load-state" ? options.stateToLoad : options.stateToSave) = toFile (value);
    }
    else if (option == "--block")
        options.blockSize = parseNumber (value, 1, 65536, option);
    else if (option == "--tail")
        options.tailSeconds = parseNumber (value, 0.0, 3600.0, option);
    else
        throw Failure ("unknown option " + option + "; see --help");
}

/** Every option, and whether it takes a value. */
const std::pair<const char*, bool> knownOptions[] { { "--set", true },        { "--impulse", true },    { "--impulse-at", true },
                                                    { "--load-state", true }, { "--save-state", true }, { "--block", true },
                                                    { "--tail", true },       { "--format", true },     { "--order", true },
                                                    { "--realtime", false } };

/** Whether the command does anything with the option. An option that would be passed over is refused instead. */
bool takesOption (const juce::String& command, const juce::String& option)
{
    // These lists name what is refused, so a new option is accepted by every command until it is
    // added here. The options that applyTo() uses stay allowed for info, as they change what it
    // prints.
    if (command == "info")
        return ! juce::StringArray { "--save-state", "--block", "--tail", "--impulse-at", "--order", "--realtime" }.contains (option);

    if (command == "open")
        return ! juce::StringArray { "--block", "--tail", "--impulse-at", "--order", "--realtime" }.contains (option);

    // Any other command passes, even an unknown one, which run() refuses later by its name and its
    // number of files.
    return true;
}
} // namespace

Options Options::parse (const juce::StringArray& arguments)
{
    Options options;
    // With no arguments at all, JUCE's array gives an empty string here, and the empty command is
    // refused in run().
    options.command = arguments[0];

    // Such as -V: no command starts so.
    if (options.command.startsWith ("-"))
        throw Failure ("unknown option " + options.command + "; see --help");

    for (int i = 1; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        if (! argument.startsWith ("--"))
        {
            // Kept as no file, for the command to name what is missing.
            options.files.push_back (argument.isEmpty() ? juce::File() : toFile (argument));
            // Holds the name as it was typed, for messages. It is added along with the file, so
            // that one index fits both lists.
            options.fileNames.add (argument);
            continue;
        }

        // Cut at "=" only to recognise the option: "--block=512" is found as --block, and the
        // message below can then say how to give the value instead of calling the option unknown.
        const auto name = argument.upToFirstOccurrenceOf ("=", false, false);
        const auto known = std::ranges::find_if (knownOptions, [&] (const auto& option) { return name == option.first; });

        if (known == std::end (knownOptions))
            throw Failure ("unknown option " + argument + "; see --help");

        const auto takesValue = known->second;

        if (name != argument)
            throw Failure (takesValue ? name + " takes its value as the next argument, not after \"=\"; see --help"
                                      : name + " takes no value; see --help");

        // From here on the argument is the bare name of a known option, since any "=" has been
        // refused.
        if (! takesOption (options.command, argument))
            throw Failure (options.command + " does not take " + argument + "; see --help");

        // The only option without a value is --realtime, so its name is not looked at. A second
        // one would have to be told apart here. For the others the next argument is the value,
        // whatever it starts with, and the loop then passes over it.
        if (! takesValue)
            options.realtime = true;
        else if (++i < arguments.size())
            parseOption (options, argument, arguments[i]);
        else
            throw Failure (argument + " needs a value; see --help");
    }

    return options;
}

namespace
{
/** The selector is no parameter, so the way to it is through the state. */
juce::ValueTree findSelector (const juce::ValueTree& state)
{
    // A missing child gives an invalid tree, on which the next lookup gives another, so one check
    // at the end covers every step. The tree returned shares its data with the state, so a change
    // to it is a change to the state.
    auto selector = state.getChildWithName ("InterfaceData").getChild (0).getChildWithProperty ("id", "ComboBox1");

    if (! selector.isValid())
        throw Failure ("the plug-in's state has no impulse selector");

    return selector;
}
} // namespace

juce::String Options::getImpulseName (HostedPlugin& plugin)
{
    // The selector counts from 1, so a value of 1 is the first recipe. A value of 0, or none at
    // all, gives -1 and so "none", as does a number past the table.
    const auto index = (int) findSelector (vexa::readValueTree (plugin.getState())).getProperty ("value") - 1;
    return index >= 0 && index < (int) assets::impulseRecipes.size() ? juce::String (assets::impulseRecipes[(size_t) index].name) : "none";
}

// Reads the whole state, changes the one value in it and restores it. The index is that of the
// recipe and is not checked here: it must come from findImpulse() or be known to lie in the table.
void Options::selectImpulse (HostedPlugin& plugin, int index)
{
    const auto saved = plugin.getState();
    const auto state = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
    auto selector = findSelector (state);

    // Changes the state as well, as both refer to the same data. The null stands for no undo
    // manager.
    selector.setProperty ("value", index + 1, nullptr);

    juce::MemoryOutputStream changed;
    state.writeToStream (changed);
    plugin.setState (changed.getMemoryBlock());
}

// The order decides what wins: the loaded state comes first, the impulse response then replaces
// the one in it, and single parameters come last. The timed changes, the block size, the tail and
// the order of setting up are not used here.
void Options::applyTo (HostedPlugin& plugin) const
{
    if (stateToLoad)
    {
        juce::MemoryBlock state;

        if (! stateToLoad->loadFileAsData (state))
            throw Failure ("can't read " + stateToLoad->getFullPathName());

        // The plug-in would pass over such a state in silence.
        const auto stored = vexa::readValueTree (state);

        if (! stored.hasType ("ControlData"))
            throw Failure (stateToLoad->getFullPathName() + " is no saved state");

        // And over one that its wrapper makes unreadable: the controls then stay as they were.
        const auto getControls = [] (const juce::ValueTree& tree) { return tree.getChildWithName ("InterfaceData"); };
        // Taken before the state is restored, as afterwards there would be nothing to compare
        // with.
        const auto before = getControls (vexa::readValueTree (plugin.getState()));
        plugin.setState (state);

        // Refused only if the file's controls differ from the earlier ones and the plug-in's have
        // not moved. A file that holds just what was there changes nothing and is accepted, and so
        // is one whose values the plug-in adjusts as it takes them.
        if (! getControls (stored).isEquivalentTo (before) && getControls (vexa::readValueTree (plugin.getState())).isEquivalentTo (before))
            throw Failure ("the plug-in took " + stateToLoad->getFullPathName() + " as no state, and left its own as it was");
    }

    if (impulseIndex)
        selectImpulse (plugin, *impulseIndex);

    const auto names = plugin.getParameterNames();

    for (const auto& setting : settings)
    {
        // Case is ignored, and the first match counts. Settings are made in the order given, so of
        // two for one parameter the later one stays.
        const auto index = names.indexOf (setting.name, true);

        if (index < 0)
            throw Failure ("no parameter is called " + setting.name.quoted() + "; there are: " + names.joinIntoString (", "));

        // The value was held to 0 to 1 when the option was parsed.
        plugin.setParameter (index, setting.value);
    }
}
} // namespace host
