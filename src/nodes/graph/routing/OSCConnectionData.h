#pragma once

#include "base/values/ParameterRange.h"

namespace nodalis
{
/** Where the global routing listens for OSC and where it sends, as a script describes it with "Domain", "SourceURL",
    "SourcePort", "TargetURL", "TargetPort" and "Parameters". The addresses are kept as they are given.
*/
class OSCConnectionData final : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<OSCConnectionData>;

    struct Parameter
    {
        juce::String id;
        vexa::ParameterRange range;
    };

    /** Anything that is not an object gives every default. */
    explicit OSCConnectionData (const juce::var& data);

    /** Ranges are compared without their identity flags; a missing parameter counts as an empty one. */
    bool operator== (const OSCConnectionData&) const;

    juce::String domain = "/vexa_osc_receiver";
    juce::String sourceURL = "127.0.0.1";
    int sourcePort = 9000;
    juce::String targetURL = "127.0.0.1";
    int targetPort = -1;
    bool receiveOnly = true; ///< No target port was given.
    std::vector<Parameter> parameters;
};
} // namespace nodalis
