#pragma once

#include "core/controller/files/FileHandlerBase.h"

namespace vexa
{
/** A folder of further content with pools of its own. In this plain kind the content lies there as loose files. */
class Expansion : public FileHandlerBase
{
public:
    enum class Type
    {
        FileBased = 0,
        Intermediate = 1, ///< Packed into one file, but for the samples.
        Encrypted = 2     ///< Packed, and enciphered with the product's key.
    };

    /** What the expansion says about itself. */
    struct Data
    {
        Data (const juce::File& folder, juce::ValueTree tree, const MainController&);

        static void setDefaultIfMissing (juce::ValueTree&, const juce::CachedValue<juce::String>&);

        juce::ValueTree tree;
        juce::CachedValue<juce::String> name, projectName, projectVersion, version, tags;
    };

    static constexpr auto infoType = "ExpansionInfo";

    /** The file that makes a folder an expansion of that type. */
    static juce::File getInfoFile (const juce::File& folder, Type);

    Expansion (MainController*, const juce::File& folder);

    /** Called once, before anything else uses the expansion. One that fails still has a name. */
    virtual juce::Result initialise();

    virtual Type getExpansionType() const { return Type::FileBased; }

    /** Whether references of that kind mean files, rather than entries of the packed pools. */
    bool keepsOnDisk (SubDirectories kind) const { return getExpansionType() == Type::FileBased || kind == Samples || kind == UserPresets; }

    juce::File getRootFolder() const override { return root; }

    /** Also for a folder that is yet to be made. */
    juce::File getSubDirectory (SubDirectories) const override;
    juce::Array<SubDirectories> getSubDirectoryIds() const override;

    const Data& getData() const noexcept { return *data; }
    const juce::String& getName() const noexcept { return name; }
    juce::var getPropertyObject() const;

    /** "{EXP::", the name and "}". */
    juce::String getWildcard() const;

    /** Whether a preset saved now would need this expansion: it is current, or one of its sample maps is loaded. */
    bool isRequired() const;

    juce::Result saveInfoFile() const;

    /** Fails for a tree that is no description of an expansion. */
    juce::Result setData (const juce::ValueTree&);

private:
    const juce::File root;
    std::unique_ptr<Data> data;
    juce::String name;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Expansion)
};

/** In this mode the current expansion takes the product's place, and "{PROJECT_FOLDER}" means its content. */
namespace FullInstrumentExpansion
{
bool isFullExpansionMode (const MainController*) noexcept;

/** Null outside that mode. */
Expansion* getCurrentFullExpansion (const MainController*);
} // namespace FullInstrumentExpansion
} // namespace vexa
