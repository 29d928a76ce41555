// halvane-pack DATA ASSETS OUT: turns the product's sources and its made assets into the files that the plug-in embeds.

#include "assets/Layout.h"
#include "base/files/SafeFiles.h"
#include "compression/zstd/ZCompressor.h"
#include "pools/PoolWriter.h"

#include <iostream>

namespace
{
using Kind = vexa::FileHandlerBase::SubDirectories;

// Turns a failed result into a thrown juce::String, the one type that main catches, so a step
// can't be passed over after a failure.
void check (const juce::Result& result)
{
    if (result.failed())
        throw result.getErrorMessage();
}

juce::ValueTree readTree (const juce::File& file)
{
    juce::XmlDocument document (file);
    const auto xml = document.getDocumentElement();

    if (xml == nullptr)
        throw file.getFileName() + ": " + document.getLastParseError();

    return juce::ValueTree::fromXml (*xml);
}

// Searches depth first, the node itself before its children, and returns the first match or an
// invalid tree. The result shares its data with the tree searched, so setting a property on it
// changes that tree.
juce::ValueTree findNode (const juce::ValueTree& tree, const juce::Identifier& key, const juce::String& value)
{
    if (tree[key].toString() == value)
        return tree;

    for (const auto& child : tree)
        if (const auto found = findNode (child, key, value); found.isValid())
            return found;

    return {};
}

/** The positions come from the table that the artwork is drawn from. */
void placeComponents (const juce::ValueTree& components)
{
    const auto place = [&] (const juce::String& id, assets::layout::Box box)
    {
        auto node = findNode (components, "id", id);

        if (! node.isValid())
            throw "Interface.xml has no " + id;

        node.setProperty ("x", box.x, nullptr).setProperty ("y", box.y, nullptr);
        node.setProperty ("width", box.width, nullptr).setProperty ("height", box.height, nullptr);
    };

    using namespace assets::layout;
    place ("ScriptImage1", face);
    place ("ScriptPanel1", waveform);
    // The waveform fills its panel: it sits at 0, 0 with the same 718 by 107, while the panel
    // carries the offset of 26, 69.
    place ("AudioWaveform1", { 0, 0, waveform.width, waveform.height });
    place ("ComboBox1", selector);

    // "WetIn" places "WetInKnob" at 35, 231, with 77 by 77 pixels.
    for (const auto& knob : knobs)
        place (juce::String (knob.parameter) + "Knob", knob.getBox());
}

void packPreset (const juce::File& data, const juce::File& target)
{
    const auto preset = readTree (data.getChildFile ("Preset.xml"));
    const auto components = readTree (data.getChildFile ("Interface.xml"));
    const auto script = data.getChildFile ("Interface.js").loadFileAsString();
    auto processor = findNode (preset, "ID", "Interface");

    if (! processor.isValid() || script.isEmpty())
        throw juce::String ("The preset has no interface script");

    // Must come before the compression below, which writes the components out as they then stand.
    placeComponents (components);
    processor.setProperty ("Script", script, nullptr);
    // The processor is a node inside the preset, so the script and this child end up in the preset
    // that is compressed. The components tree is a root without a parent, as appending it
    // requires.
    processor.appendChild ({ "UIData", {}, { components } }, nullptr);
    check (zstd::ZCompressor<vexa::PresetDictionaryProvider>().compressValueTreeToFile (preset, target));
}

// Packs the files directly inside the kind's folder, not those in folders below it. With none
// there, the loop adds nothing and the target is still written.
void packPool (Kind kind, const juce::File& assets, const juce::File& target)
{
    auto files = assets.getChildFile (vexa::FileHandlerBase::getSubDirectoryName (kind)).findChildFiles (juce::File::findFiles, false);
    // A directory lists its files in no promised order; sorted, the same files are added in the
    // same order on each run.
    files.sort();

    vexa::PoolWriter pool;

    for (const auto& file : files)
        check (pool.addFile (kind, vexa::PoolHelpers::Reference::projectWildcard + file.getFileName(), file));

    check (vexa::replaceFile (target, [&] (juce::OutputStream& stream) { return pool.writeTo (stream); }));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: halvane-pack DATA ASSETS OUT\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI images;
    const auto folder = [argv] (int index)
    { return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[index])); };
    const auto assets = folder (2), out = folder (3);

    // The first failure ends the run with 1, and the files written before it stay in OUT. DATA is
    // read only by the last step, so a fault in the preset shows up after the four pools are
    // written.
    try
    {
        packPool (Kind::AudioFiles, assets, out.getChildFile ("AudioResources.dat"));
        packPool (Kind::Images, assets, out.getChildFile ("ImageResources.dat"));
        packPool (Kind::SampleMaps, assets, out.getChildFile ("SampleMapResources.dat"));
        packPool (Kind::MidiFiles, assets, out.getChildFile ("MidiFilesResources.dat"));
        packPreset (folder (1), out.getChildFile ("Preset.dat"));
    }
    catch (const juce::String& error)
    {
        std::cerr << "halvane-pack: " << error << "\n";
        return 1;
    }
}
