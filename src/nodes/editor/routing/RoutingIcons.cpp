/*
 * Pairs the icon names that the routing views ask for with the names of their paths, and stores a
 * view's pointer to the manager.
 */
#include "nodes/editor/routing/RoutingIcons.h"

namespace nodalis::routing
{
GlobalRoutingManager::RoutingIcons::RoutingIcons()
    : IconPathFactory ("Routing Icons",
                       { { "goto", "routing-goto" }, { "new", "routing-new" }, { "debug", "routing-debug" }, { "cable", "routing-cable" } })
{
}

GlobalRoutingManager::EditorBase::EditorBase (GlobalRoutingManager::Ptr shown) : manager (std::move (shown)) {}

GlobalRoutingManager::EditorBase::~EditorBase() = default;
} // namespace nodalis::routing
