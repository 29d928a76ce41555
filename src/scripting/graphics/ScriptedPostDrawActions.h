#pragma once

#include "ui/controls/drawing/DrawActions.h"

#include <functional>

/** The effects that a script adds to a layer. They run over its pixels, in the order they were added, once its actions are drawn. */
namespace vexa::ScriptedPostDrawActions
{
/** An effect that is one call on the renderer, with values copied when it was recorded. */
class Effect final : public DrawActions::PostActionBase
{
public:
    using Function = std::function<void (PostActionRenderer&)>;

    Effect (const juce::Identifier& methodName, Function function) : name (methodName), run (std::move (function)) {}

    const juce::Identifier& getName() const noexcept { return name; }
    void apply (PostActionRenderer& renderer, float) override { run (renderer); }

private:
    const juce::Identifier name;
    const Function run;
};

/** Keeps the part of the layer inside a path, which is in the component's units. */
class applyMask final : public DrawActions::PostActionBase
{
public:
    applyMask (juce::Path maskPath, bool shouldInvert) : path (std::move (maskPath)), invert (shouldInvert) {}

    bool needsPathStack() const override { return true; }
    void apply (PostActionRenderer&, float scaleFactor) override;

private:
    const juce::Path path;
    const bool invert;
};
} // namespace vexa::ScriptedPostDrawActions
