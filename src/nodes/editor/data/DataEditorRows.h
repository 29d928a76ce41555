#pragma once

namespace nodalis
{
/** The rows of the node types whose editor is their own rather than their data slot's. Once is enough. */
void registerDataEditors();
} // namespace nodalis
