#pragma once

#include "core/controller/ProjectInfo.h"

#include <span>

namespace vexa
{
/** All that makes one plug-in out of the runtime. The data must outlive every instance, so it is usually part of the binary. */
struct Product
{
    using Data = std::span<const std::byte>;

    ProjectInfo info;
    double tailLengthSeconds = 0.0;

    /** Pools. One that is empty here is read from its file in the application data folder. */
    Data audioFiles, images, sampleMaps, midiFiles;

    /** Value trees, each compressed with its own dictionary. Only the preset has to be there. */
    Data preset, externalFiles, userPresets;
};
} // namespace vexa
