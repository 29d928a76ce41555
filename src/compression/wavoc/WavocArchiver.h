#pragma once

#include <juce_core/juce_core.h>

namespace wavoc
{
/** Installs a sample archive: a library's monoliths as FLAC data, in one or more files. docs/wavoc.md has the layout. */
class WavocArchiver
{
public:
    /** Called on the extracting thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A short line for the user. */
        virtual void logStatus (const juce::String&) = 0;
        virtual void logVerbose (const juce::String&) = 0;

        /** Why the extraction has ended. */
        virtual void logError (const juce::String&) = 0;
    };

    enum class OverwriteMode
    {
        overwriteIfNewer = 0,
        dontOverwrite = 1,
        forceOverwrite = 2
    };

    struct ExtractionOptions
    {
        /** The first file of the archive. */
        juce::File source;
        juce::File targetFolder;

        /** Applies to monoliths; other files are always replaced. */
        OverwriteMode overwriteMode = OverwriteMode::overwriteIfNewer;

        /** Keeps up to 24 bits in quiet passages. */
        bool supportFullDynamics = false;

        /** Reads every record and writes no monolith; the header file and the further files are written as usual.
            The FLAC data of each monolith is checked as far as its header, and not decoded. */
        bool dryRun = false;

        /** Optional fractions: of the current monolith, of the current archive file, and of the whole. */
        std::atomic<double>* progress = nullptr;
        std::atomic<double>* partProgress = nullptr;
        std::atomic<double>* totalProgress = nullptr;
    };

    explicit WavocArchiver (Listener* listener = nullptr, std::function<bool()> shouldExit = {});

    /** Belongs on a background thread. False after an error or a cancellation; each file is then either the old or the new one, whole. */
    bool extractSampleData (const ExtractionOptions&) const;

    /** The JSON at the head of an archive, or void. */
    static juce::var readMetadata (const juce::File& archive);

    /** What an extraction writes to "header.dat"; empty if the archive has none. */
    static juce::MemoryBlock readHeaderFile (const juce::File& archive);

private:
    Listener* const listener;
    const std::function<bool()> shouldExit;
};
} // namespace wavoc
