/*
 * Serves the product's files from its data folder and its networks from an embedded tree. Unlike
 * the base class, getSubDirectory() works out each folder on the spot, so it needs no
 * checkSubDirectories() beforehand. The sample check loads all sample maps through the checker,
 * compares them with the files in the sample location, and keeps the outcome in an atomic flag.
 */
#include "core/controller/files/FrontendHandler.h"

#include "core/controller/MainController.h"
#include "core/controller/files/ProjectHandler.h"

namespace vexa
{
juce::File FrontendHandler::getRootFolder() const { return ProjectHandler::getAppDataDirectory (getMainController()->getProjectInfo()); }

juce::File FrontendHandler::getSubDirectory (SubDirectories kind) const
{
    switch (kind)
    {
        case AudioFiles: return getAppDataAudioFilesFolder();
        case UserPresets: return getRootFolder().getChildFile ("User Presets");
        case Samples: return getSampleLocation();
        default: return {};
    }
}

juce::ValueTree FrontendHandler::getEmbeddedTree (const juce::String& id) const
{
    // Hands out a copy, since ValueTree objects share their data and a caller's edits would
    // otherwise change the embedded network.
    for (const auto& network : networks)
        if (network["ID"].toString() == id)
            return network.createCopy();

    if (! getMainController()->getProjectInfo().compiledNetworkIds.contains (id))
        return {};

    return { "Network", { { "ID", id } }, { juce::ValueTree ("Node", { { "FactoryPath", "container.chain" }, { "ID", id } }) } };
}

juce::File FrontendHandler::getAppDataAudioFilesFolder() const
{
    const auto folder = getRootFolder().getChildFile ("AudioFiles");
    folder.createDirectory();
    return folder;
}

juce::File FrontendHandler::getSampleLocation() const
{
    // This redirect file lies in the root folder itself, not in a sub-folder for samples.
    const auto folder = toFolder (readLinkFile (getRootFolder()).value_or (juce::String()));

    if (folder != juce::File())
        folder.createDirectory();

    return folder;
}

juce::Result FrontendHandler::setSampleLocation (const juce::File& folder) { return writeLinkFile (getRootFolder(), folder); }

juce::String FrontendHandler::getMissingSampleName() const
{
    const auto sampleMaps = checker != nullptr ? checker->loadAllSampleMaps() : juce::Array<juce::ValueTree>();

    if (sampleMaps.isEmpty())
        return {};

    // Listed once and passed to the checker for every map, which saves a recursive search per map.
    const auto folder = getSampleLocation();
    const auto files = folder.isDirectory() ? folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::noCycles)
                                            : juce::Array<juce::File>();

    // The check asks whether the folder is the right one: a single complete map says that it is.
    juce::String missing;

    for (const auto& sampleMap : sampleMaps)
    {
        // Invalid maps count neither as complete nor as incomplete. If there are no others, the
        // result is empty and the samples pass as found.
        if (! sampleMap.isValid())
            continue;

        if (const auto name = checker->findMissingSample (sampleMap, folder, files); name.isNotEmpty())
            missing = name;
        else
            return {};
    }

    return missing;
}

void FrontendHandler::checkAllSampleReferences()
{
    const auto name = getMissingSampleName();
    // Set before the message goes out, so that whoever reacts to it already reads the new state.
    allSamplesFound = name.isEmpty();

    if (name.isNotEmpty())
        getMainController()->sendOverlayMessage (OverlayMessageBroadcaster::SamplesNotFound, "The sample " + name + " was not found.");
}
} // namespace vexa
