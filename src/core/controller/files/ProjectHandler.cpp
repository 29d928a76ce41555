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

juce::File getSharedAppDataDirectory() { return created (platform::getDataFolder ("VEXA", {})); }

juce::File getUserPresetDirectory (const ProjectInfo& project)
{
    return FileHandlerBase::getFolderOrRedirect (getAppDataDirectory (project).getChildFile ("User Presets"));
}
} // namespace vexa::ProjectHandler
