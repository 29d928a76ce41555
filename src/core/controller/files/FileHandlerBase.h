#pragma once

#include "core/controller/ControlledObject.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>

namespace vexa
{
class PoolCollection;

/** Owns a folder of project files: the product's own, or an expansion's.

    A sub-folder can send its content elsewhere with a redirect file, whose whole text is the path of the other folder.
*/
class FileHandlerBase : public ControlledObject
{
public:
    enum SubDirectories
    {
        AudioFiles = 0,
        Images,
        SampleMaps,
        MidiFiles,
        UserPresets,
        Samples,
        Scripts,
        Binaries,
        Presets,
        XmlPresetBackups,
        AdditionalSourceCode,
        Documentation,
        DspNetworks,
        numSubDirectories
    };

    explicit FileHandlerBase (MainController*);
    ~FileHandlerBase() override;

    PoolCollection& getPools() const noexcept { return *pools; }

    virtual juce::File getRootFolder() const = 0;

    /** What checkSubDirectories() has found; an empty file if that was nothing. */
    virtual juce::File getSubDirectory (SubDirectories) const;
    virtual juce::Array<SubDirectories> getSubDirectoryIds() const;

    /** The embedded network with that id, or an invalid tree. */
    virtual juce::ValueTree getEmbeddedTree (const juce::String& /*id*/) const { return {}; }

    /** Looks up where each sub-folder really is. */
    void checkSubDirectories();
    bool isRedirected (SubDirectories) const;

    /** If a redirect leads nowhere, the missing folder is returned, and the user is asked for another. */
    juce::File resolveSubDirectory (SubDirectories);

    /** Searches recursively, and leaves out hidden files. */
    juce::Array<juce::File> getFilesOfSubDirectory (SubDirectories) const;

    void redirectSampleFolder (const juce::File& target);

    /** Redirects the folder, or ends its redirect if the target doesn't exist. On the message thread it asks before it
        replaces another redirect, so `whenDone` may be called later.
    */
    static void createLinkFile (MainController&, const juce::File& folder, const juce::File& target, std::function<void()> whenDone = {});

    static juce::File getLinkFile (const juce::File& folder);

    /** The folder itself, unless it is redirected to one that exists. */
    static juce::File getFolderOrRedirect (const juce::File& folder);

    static juce::String getSubDirectoryName (SubDirectories);
    static juce::String getWildcardForFiles (SubDirectories);

    /** Shortens a sample's reference to what can follow a wildcard such as {PROJECT_FOLDER}. */
    static juce::String getRelativeSampleReference (const juce::String&);

protected:
    /** Nothing if the folder has no redirect file. */
    static std::optional<juce::String> readLinkFile (const juce::File& folder);
    static juce::Result writeLinkFile (const juce::File& folder, const juce::File& target);

    /** An empty file if the text is no full path on this system. */
    static juce::File toFolder (const juce::String& path);

private:
    struct FolderEntry
    {
        juce::File folder;
        bool isReference;
    };

    void askForSampleFolder (SubDirectories asking);

    mutable std::mutex folderLock;
    std::map<SubDirectories, FolderEntry> subDirectories;
    const std::unique_ptr<PoolCollection> pools;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FileHandlerBase)
};
} // namespace vexa
