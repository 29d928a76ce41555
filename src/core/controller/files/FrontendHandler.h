#pragma once

#include "core/controller/files/FileHandlerBase.h"

namespace vexa
{
/** The product's own file handler, rooted in its data folder. */
class FrontendHandler final : public FileHandlerBase
{
public:
    /** The pools and the sampler know between them which samples the product needs. */
    class SampleMapChecker
    {
    public:
        virtual ~SampleMapChecker() = default;

        virtual juce::Array<juce::ValueTree> loadAllSampleMaps() = 0;

        /** The reference of a sample of the map that is not among the folder's files; empty if all are. */
        virtual juce::String findMissingSample (const juce::ValueTree& sampleMap, const juce::File& folder,
                                                const juce::Array<juce::File>& files) = 0;
    };

    using FileHandlerBase::FileHandlerBase;

    juce::File getRootFolder() const override;

    /** Only audio files, user presets and samples lie on disk. */
    juce::File getSubDirectory (SubDirectories) const override;

    /** A network that exists only in compiled form gives an empty chain. */
    juce::ValueTree getEmbeddedTree (const juce::String& id) const override;

    /** Call these two before any script runs. */
    void setEmbeddedNetworks (const juce::ValueTree& tree) { networks = tree; }
    void setSampleMapChecker (std::unique_ptr<SampleMapChecker> newChecker) { checker = std::move (newChecker); }

    /** Created if it is missing. */
    juce::File getAppDataAudioFilesFolder() const;

    juce::File getSampleLinkFile() const { return getLinkFile (getRootFolder()); }

    /** Created if it is missing. An empty file if the user has chosen none. */
    juce::File getSampleLocation() const;
    juce::Result setSampleLocation (const juce::File& folder);

    /** When every sample map misses a sample, the one that the last map misses. Empty when any map is complete. */
    juce::String getMissingSampleName() const;

    /** Reports a missing sample through the overlay. */
    void checkAllSampleReferences();

    bool areAllSamplesFound() const noexcept { return allSamplesFound; }
    void setAllSamplesFound (bool areFound) noexcept { allSamplesFound = areFound; }

private:
    juce::ValueTree networks;
    std::unique_ptr<SampleMapChecker> checker;
    std::atomic<bool> allSamplesFound { true };
};
} // namespace vexa
