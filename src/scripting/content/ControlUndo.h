#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace vexa
{
class MainController;

/** The controller's control undo manager belongs to the message thread, while scripts make undoable changes on theirs. */
namespace ControlUndo
{
/** Performs the action and keeps it for undo. From another thread it is performed at once, so that the script sees its
    change, and the undo manager records it later on the message thread. Nothing is kept of an action that fails.
*/
void perform (MainController&, std::unique_ptr<juce::UndoableAction>);
} // namespace ControlUndo
} // namespace vexa
