/*
 * Ends or prepares the held node through its callback table; destruction puts the idle node back,
 * so later calls need no null check.
 */
#include "nodes/runtime/OpaqueNode.h"

namespace nodalis
{
void OpaqueNode::callDestructor() noexcept
{
    if (isEmpty())
        return;

    callbacks->destruct (object);

    object = &nothing;
    callbacks = &callbacksOf<VexaDspBase>;
    traits = {};
    parameters = {};
    canBePolyphonic = false;
}

void OpaqueNode::prepare (const PrepareSpecs& specs)
{
    callbacks->prepare (object, specs);
    // Not reached if the node's prepare() throws.
    reset();
}
} // namespace nodalis
