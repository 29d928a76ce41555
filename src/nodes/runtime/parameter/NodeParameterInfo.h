#pragma once

#include "base/values/ParameterRange.h"

namespace nodalis
{
using vexa::ParameterRange;

/** The name, range and default value of a node's parameter. */
struct NodeParameterInfo
{
    static constexpr size_t maxNameBytes = 31;

    NodeParameterInfo() = default;
    explicit NodeParameterInfo (const juce::String& parameterName, const ParameterRange& = {});

    /** From a "Parameter" tree. Its index is its position among its siblings. */
    explicit NodeParameterInfo (const juce::ValueTree&);
    juce::ValueTree toValueTree() const;

    /** Reads records of "[", index, name, min, max, default, skew and interval. Padding and broken records are passed over. */
    static std::vector<NodeParameterInfo> readList (const juce::MemoryBlock&);

    /** One that is too long leaves the name empty. Returns isOk(). */
    bool setName (const juce::String&);
    const juce::String& getName() const noexcept { return name; }
    bool isOk() const noexcept { return name.isNotEmpty(); }

    ParameterRange getRange() const noexcept;
    void setRange (const ParameterRange&) noexcept;

    int index = -1;
    float min = 0.0f, max = 1.0f, defaultValue = 0.0f, skew = 1.0f, interval = 0.0f;
    bool inverted = false;

private:
    juce::String name;
};
} // namespace nodalis
