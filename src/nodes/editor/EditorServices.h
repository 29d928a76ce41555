#pragma once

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
} // namespace nodalis
