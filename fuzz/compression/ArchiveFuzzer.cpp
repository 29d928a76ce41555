/*
 * Writes the input to disk as an archive, then reads its metadata and header and extracts it.
 */
#include "compression/wavoc/WavocArchiver.h"
#include "support/TemporaryFolder.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const vexa::test::TemporaryFolder folder;
    const auto archive = folder / "Library.vr1";
    archive.appendData (data, size);

    wavoc::WavocArchiver::readMetadata (archive);
    wavoc::WavocArchiver::readHeaderFile (archive);
    wavoc::WavocArchiver().extractSampleData ({ .source = archive, .targetFolder = folder / "out" });

    // Only the archive and "out" belong here, so a third entry was written outside the target.
    if (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories) > 2)
        std::abort();

    return 0;
}
