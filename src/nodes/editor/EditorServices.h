#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
class MainController;
class PooledUIUpdater;
} // namespace vexa

namespace nodalis
{
class NodeBase;
class DspNetwork;

/** The controller of the processor that owns the node's network, or null. */
vexa::MainController* findController (const NodeBase*);
vexa::MainController* findController (const DspNetwork*);

/** That controller's shared UI timer, or null. */
vexa::PooledUIUpdater* findUpdater (const NodeBase*);

/** Appends the id of every script processor of the module tree of the controller of the floating tile around the
    component, in tree order; nothing outside a tile. Message thread.
*/
void collectScriptProcessorIds (const juce::Component&, juce::StringArray& ids);
} // namespace nodalis
