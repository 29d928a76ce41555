#pragma once

namespace nodalis
{
/** The rows of the node types that show their data slot's editor. Once is enough. */
void registerDataEditors();
} // namespace nodalis
