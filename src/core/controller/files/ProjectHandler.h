#pragma once

#include "core/controller/ProjectInfo.h"

/** Where a product keeps the user's files. A folder that can't be created is returned all the same. */
namespace vexa::ProjectHandler
{
/** Created if it is missing. */
juce::File getAppDataDirectory (const ProjectInfo&);

/** Whether the application data folder exists and takes files. The error names the folder and what that costs the user.
    Writes a file there and removes it, since only a write tells for sure. Message thread.
*/
juce::Result checkAppDataDirectory (const ProjectInfo&);

/** Shared by all products of this runtime. Created if it is missing. */
juce::File getSharedAppDataDirectory();

/** Follows a redirect, and is not created. */
juce::File getUserPresetDirectory (const ProjectInfo&);
} // namespace vexa::ProjectHandler
