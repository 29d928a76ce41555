#pragma once

#include "base/values/ParameterRange.h"
#include "base/valuetree/RestorableObject.h"

namespace nodalis
{
/** The named ranges that the range editors offer, kept in "RangePresets.xml" in the "VEXA" folder of the user's
    application data. Each editor loads its own copy when it opens. A missing file is created with the ten built-in
    ranges; a file that does not parse is left as it is, and the built-in ranges are used.
*/
class RangePresets
{
public:
    struct Preset : vexa::RestorableObject
    {
        Preset() = default;
        Preset (const Preset&) = default;
        Preset (Preset&&) = default;
        Preset& operator= (const Preset&) = default;
        Preset& operator= (Preset&&) = default;

        juce::ValueTree exportAsValueTree() const override;
        void restoreFromValueTree (const juce::ValueTree&) override;

        vexa::ParameterRange range;
        juce::String name;
        int index = 0; ///< Its position in the list, from 1.
    };

    /** The mid value that leaves the skew alone. */
    static constexpr double noMidValue = -10000000.0;

    RangePresets();

    static juce::File getRangePresetFile();

    /** Appends a preset; a mid value within the range sets the skew that puts it at the middle of the travel. */
    void createPreset (const juce::String& name, vexa::ParameterRange, double midValue);

    /** Appends a preset and writes the list to the file at once, replacing it safely. A file that is there but did not
        parse is left as it is, and the preset is only in this list.
    */
    juce::Result savePreset (const juce::String& name, vexa::ParameterRange, double midValue);

    int size() const noexcept { return (int) presets.size(); }

    /** A copy, or a default preset for a position out of range. */
    Preset operator[] (int position) const;

private:
    juce::Result writeFile() const;

    juce::File fileToLoad;
    std::vector<Preset> presets;
    bool fileIsUnreadable = false;
};
} // namespace nodalis
