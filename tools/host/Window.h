#pragma once

#include "host/Render.h"

namespace host
{
/** Shows the plug-in's window until it is closed or destroyed, looping the clip through it if there is one and a device
    to play it. */
void showWindow (HostedPlugin&, const std::optional<Clip>&);
} // namespace host
