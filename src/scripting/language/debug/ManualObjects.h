#pragma once

#include "base/debug/DebugInformation.h"

namespace vexa
{
/** Describes the "g" of a paint routine. */
struct ManualGraphicsObject final : DebugableObjectBase
{
    juce::Identifier getObjectName() const override { return "Graphics"; }
    juce::Identifier getExpressionName() const override { return "g"; }
};

/** Describes the "event" of a mouse callback. */
struct ManualEventObject final : DebugableObjectBase
{
    juce::Identifier getObjectName() const override { return "event"; }
    int getTypeNumber() const override;
    int getChildCount() const override;
    DebugInformationBase::Ptr getChildElement (int index) override;
    DebugInformationBase::Ptr createMemberInfo (const juce::Identifier& member) override;
    void listConstantNames (juce::Array<juce::Identifier>&) const override;
};
} // namespace vexa
