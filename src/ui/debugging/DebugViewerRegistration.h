#pragma once

namespace vexa
{
/** Adds the viewers of this room's script objects to the table of debug viewers. Any thread; once is enough. */
void registerDebugViewers();
} // namespace vexa
