#pragma once

#include "core/controller/MainController.h"

namespace vexa
{
class MacroControlBroadcaster;

/** The switches that apply to all macros. The macros themselves belong to the master chain. */
class MainController::MacroManager
{
public:
    explicit MacroManager (MainController& owner) : controller (owner) {}

    /** Null while there is no master chain. */
    MacroControlBroadcaster* getMacroChain() const noexcept;

    /** Called by every module as it is deleted. */
    void removeMacroControlsFor (Processor*);

    /** A new connection then takes the place of all but a macro's first. */
    void setExclusiveMode (bool shouldBeExclusive) noexcept { exclusive = shouldBeExclusive; }
    bool isExclusive() const noexcept { return exclusive; }

    /** Once the interface script has named the macros, presets no longer do. */
    void setMacrosNamedByScript (bool areNamed) noexcept { namedByScript = areNamed; }
    bool areMacrosNamedByScript() const noexcept { return namedByScript; }

    /** Whether the end user is offered the macros; only then do user presets store and restore them. */
    void setEnableMacrosOnFrontend (bool shouldBeEnabled) noexcept { enabledOnFrontend = shouldBeEnabled; }
    bool areMacrosEnabledOnFrontend() const noexcept { return enabledOnFrontend; }

    /** The macro that the next control to be touched joins, or -1. */
    void setMacroLearnIndex (int index) noexcept { learnIndex = index; }
    int getMacroLearnIndex() const noexcept { return learnIndex; }

private:
    MainController& controller;
    std::atomic<bool> exclusive { false }, namedByScript { false }, enabledOnFrontend { false };
    std::atomic<int> learnIndex { -1 };
};
} // namespace vexa
