#pragma once

#include "nodes/graph/routing/GlobalRoutingManager.h"
#include "ui/style/PathFactory.h"

namespace nodalis::routing
{
/** The icons of the routing views: "goto", "new" and "debug" of their buttons, and "cable", the handle of a local cable. */
class GlobalRoutingManager::RoutingIcons : public vexa::IconPathFactory
{
public:
    RoutingIcons();
};

/** The base of every view of the manager: it keeps the manager alive while it shows it, and hands out the icons. */
class GlobalRoutingManager::EditorBase : public GlobalRoutingManager::RoutingIcons
{
public:
    explicit EditorBase (GlobalRoutingManager::Ptr);
    ~EditorBase() override;

    GlobalRoutingManager* getManager() const noexcept { return manager.get(); }

protected:
    const GlobalRoutingManager::Ptr manager;
};
} // namespace nodalis::routing
