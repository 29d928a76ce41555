/*
 * Turns a script's description of an OSC connection into plain fields and compares two such
 * descriptions. Properties that are absent keep their defaults, and the domain is brought to one
 * form so that it can serve as an address prefix.
 */
#include "nodes/graph/routing/OSCConnectionData.h"

namespace nodalis
{
OSCConnectionData::OSCConnectionData (const juce::var& data)
{
    if (! data.isObject() || data.isArray())
        return;

    domain = data.getProperty ("Domain", domain).toString();

    // The domain gets a leading slash and loses a trailing one: "synth/" becomes "/synth". A lone
    // "/" ends up empty, which is a prefix of every address.
    if (! domain.startsWithChar ('/'))
        domain = "/" + domain;

    if (domain.isNotEmpty() && domain.endsWithChar ('/'))
        domain = domain.upToLastOccurrenceOf ("/", false, false);

    sourceURL = data.getProperty ("SourceURL", sourceURL).toString();
    sourcePort = (int) data.getProperty ("SourcePort", sourcePort);
    targetURL = data.getProperty ("TargetURL", targetURL).toString();
    targetPort = (int) data.getProperty ("TargetPort", targetPort);
    receiveOnly = targetPort == -1;

    if (const auto list = data["Parameters"]; list.isObject() && ! list.isArray())
        if (auto* object = list.getDynamicObject())
            for (const auto& property : object->getProperties())
                parameters.push_back ({ property.name.toString(), vexa::ParameterRange::fromDynamicObject (property.value) });
}

bool OSCConnectionData::operator== (const OSCConnectionData& other) const
{
    if (domain != other.domain || sourceURL != other.sourceURL || sourcePort != other.sourcePort || targetURL != other.targetURL
        || targetPort != other.targetPort || receiveOnly != other.receiveOnly)
        return false;

    // Gives an empty parameter past the end, so lists of 1 and 2 entries are equal if the extra
    // one has an empty id and the default range.
    const auto get = [] (const std::vector<Parameter>& list, size_t i) { return i < list.size() ? list[i] : Parameter {}; };

    for (size_t i = 0; i < std::max (parameters.size(), other.parameters.size()); ++i)
    {
        const auto a = get (parameters, i), b = get (other.parameters, i);

        if (a.id != b.id || a.range.start != b.range.start || a.range.end != b.range.end || a.range.interval != b.range.interval
            || a.range.skew != b.range.skew || a.range.inverted != b.range.inverted)
            return false;
    }

    return true;
}
} // namespace nodalis
