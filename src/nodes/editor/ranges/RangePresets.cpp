/*
 * Loads the list of named ranges from an XML file on construction, or fills it with built-in
 * ranges when that file is missing or does not parse. createPreset is where a mid value is turned
 * into a skew; presets read from the file keep the range as stored. Saving appends to the list in
 * memory, then rewrites the whole file from it. The flag fileIsUnreadable, settled in the
 * constructor, decides whether that write may happen.
 */
#include "nodes/editor/ranges/RangePresets.h"

#include "base/files/SafeFiles.h"

#include <cmath>

namespace nodalis
{
juce::ValueTree RangePresets::Preset::exportAsValueTree() const
{
    juce::ValueTree t ("Range");
    t.setProperty ("ID", name, nullptr);
    range.storeToValueTree (t, nullptr);
    return t;
}

void RangePresets::Preset::restoreFromValueTree (const juce::ValueTree& t)
{
    range = vexa::ParameterRange::fromValueTree (t);
    range.updateIdentityFlag();
    name = t["ID"].toString();
}

juce::File RangePresets::getRangePresetFile()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("VEXA");

    // Made on demand, so that the returned path has a parent folder to write into; the file itself
    // may not exist yet.
    if (! folder.isDirectory())
        (void) folder.createDirectory();

    return folder.getChildFile ("RangePresets.xml");
}

RangePresets::RangePresets() : fileToLoad (getRangePresetFile())
{
    if (fileToLoad.existsAsFile())
    {
        if (auto xml = juce::parseXML (fileToLoad))
        {
            const auto tree = juce::ValueTree::fromXml (*xml);

            for (const auto& child : tree)
            {
                Preset p;
                p.restoreFromValueTree (child);
                // Taken before the push, so the first child gets index 1, whereas operator[]
                // counts from 0.
                p.index = size() + 1;
                presets.push_back (std::move (p));
            }

            // A file that parses replaces the built-in ranges entirely, even if it holds no
            // children.
            return;
        }
    }

    const auto make = [] (double start, double end, double interval, bool inverted = false)
    {
        vexa::ParameterRange r;
        r.start = start;
        r.end = end;
        r.interval = interval;
        r.inverted = inverted;
        return r;
    };

    createPreset ("0-1", make (0.0, 1.0, 0.0), 0.5);
    // The mid value -1.0 lies below the start of 0, so it leaves the skew alone just as noMidValue
    // does.
    createPreset ("Inverted 0-1", make (0.0, 1.0, 0.0, true), -1.0);
    createPreset ("Decibel Gain", make (-100.0, 0.0, 0.1), -12.0);
    createPreset ("1-16 steps", make (1.0, 16.0, 1.0), noMidValue);
    createPreset ("Osc LFO", make (0.0, 10.0, 0.0), noMidValue);
    createPreset ("Osc Freq", make (20.0, 20000.0, 0.0), 1000.0);
    createPreset ("Linear 0-20k Hz", make (0.0, 20000.0, 0.0), noMidValue);
    createPreset ("Freq Ratio Harmonics", make (1.0, 16.0, 1.0), noMidValue);
    createPreset ("Freq Ratio Detune Coarse", make (0.5, 2.0, 0.0), 1.0);
    createPreset ("Freq Ratio Detune Fine", make (1.0 / 1.1, 1.1, 0.0), 1.0);

    // A file that is there but does not parse may be the user's own work: it stays as it is. An empty one
    // holds nothing to keep and gets the defaults.
    fileIsUnreadable = fileToLoad.exists() && fileToLoad.loadFileAsString().trim().isNotEmpty();

    if (! fileIsUnreadable)
        (void) writeFile();
}

void RangePresets::createPreset (const juce::String& name, vexa::ParameterRange r, double midValue)
{
    Preset p;
    p.range = r;
    p.name = name;
    p.index = size() + 1;

    // Solves proportion ^ skew = 0.5 for the mid value's proportion of the range. For 20 to 20000
    // with a mid value of 1000 the proportion is 980 / 19980, about 0.049, which gives a skew of
    // about 0.23. The condition also fails when the end is not above the start, so the division
    // never meets a zero width.
    if (r.start <= midValue && midValue < juce::jmax (r.end, r.start))
    {
        const auto skew = std::log (0.5) / std::log ((midValue - r.start) / (r.end - r.start));

        // A mid value at the start gives no usable skew.
        if (std::isfinite (skew) && skew > 0.0)
            p.range.skew = skew;
    }

    presets.push_back (std::move (p));
}

juce::Result RangePresets::savePreset (const juce::String& name, vexa::ParameterRange r, double midValue)
{
    // Appended before the check, so this object offers the preset even when the returned result is
    // a failure.
    createPreset (name, r, midValue);

    if (fileIsUnreadable)
        return juce::Result::fail ("The file " + fileToLoad.getFullPathName()
                                   + " holds no range presets that can be read; it is left as it is.");

    return writeFile();
}

RangePresets::Preset RangePresets::operator[] (int position) const
{
    if (juce::isPositiveAndBelow (position, size()))
        return presets[(size_t) position];

    return {};
}

juce::Result RangePresets::writeFile() const
{
    juce::ValueTree ranges ("Ranges");

    for (const auto& p : presets)
        ranges.appendChild (p.exportAsValueTree(), nullptr);

    auto format = juce::XmlElement::TextFormat().withoutHeader();
    format.newLineChars = "\n";
    return vexa::replaceFileWithText (fileToLoad, ranges.createXml()->toString (format));
}
} // namespace nodalis
