#pragma once

#include "core/controller/ProjectInfo.h"

/** Where a product keeps the user's files. A folder that can't be created is returned all the same. */
namespace vexa::ProjectHandler
{
/** Created if it is missing. */
juce::File getAppDataDirectory (const ProjectInfo&);

/** Shared by all products of this runtime. Created if it is missing. */
juce::File getSharedAppDataDirectory();

/** Follows a redirect, and is not created. */
juce::File getUserPresetDirectory (const ProjectInfo&);
} // namespace vexa::ProjectHandler
