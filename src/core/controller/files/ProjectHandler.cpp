/*
 * Derives a product's folders from its company and product name, and creates the data folders on
 * the way, so that callers can use the result directly. The user preset folder builds on the data
 * folder.
 */
#include "core/controller/files/ProjectHandler.h"

#include "base/platform/Platform.h"
#include "core/controller/files/FileHandlerBase.h"

namespace vexa::ProjectHandler
{
namespace
{
juce::File created (const juce::File& folder)
{
    folder.createDirectory();
    return folder;
}
} // namespace

juce::File getAppDataDirectory (const ProjectInfo& project)
{
    return created (platform::getDataFolder (project.companyName, project.productName));
}

juce::Result checkAppDataDirectory (const ProjectInfo& project)
{
    const auto folder = getAppDataDirectory (project);
    const auto name = "The data folder " + folder.getFullPathName();

    if (! folder.isDirectory())
        return juce::Result::fail (name + " can't be made, so settings and presets won't be saved.");

    // The random name keeps the probe from touching an existing file or one from another running
    // instance.
    const auto probe = folder.getChildFile (".write-test-" + juce::Uuid().toString());
    // The stream is a temporary and closes at the end of this statement. Windows wouldn't delete a
    // file that is still open.
    const auto writable = juce::FileOutputStream (probe).openedOk();
    probe.deleteFile();

    return writable ? juce::Result::ok() : juce::Result::fail (name + " is read-only, so settings and presets won't be saved.");
}

juce::File getSharedAppDataDirectory() { return created (platform::getDataFolder ("VEXA", {})); }

juce::File getUserPresetDirectory (const ProjectInfo& project)
{
    return FileHandlerBase::getFolderOrRedirect (getAppDataDirectory (project).getChildFile ("User Presets"));
}
} // namespace vexa::ProjectHandler
