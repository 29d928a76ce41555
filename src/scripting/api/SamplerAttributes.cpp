/*
 * Passes attributes and time-stretch options between a script and the sampler, converting between
 * script numbers or JSON and the sampler's own types. Without a sampler the getters answer 0, -1,
 * an empty text or an undefined value.
 */
#include "modules/sampler/ModulatorSampler.h"
#include "scripting/api/Sampler.h"

// The sampler's attributes and its time stretching.
namespace vexa::ScriptingApi
{
// checkValidObject() has to pass before getSampler() is dereferenced, since this way there is no
// null test of the pointer itself.
int Sampler::getNumAttributes() const { return checkValidObject() ? getSampler()->getNumAttributes() : 0; }

juce::var Sampler::getAttribute (int index) const
{
    const auto* owner = findSampler ("getAttribute");
    return owner != nullptr ? juce::var ((double) owner->getAttribute (index)) : juce::var();
}

juce::String Sampler::getAttributeId (int index) const
{
    return checkValidObject() ? getSampler()->getIdentifierForParameterIndex (index).toString() : juce::String();
}

int Sampler::getAttributeIndex (const juce::String& id) const
{
    // An empty id gives -1 without a lookup.
    return checkValidObject() && id.isNotEmpty() ? getSampler()->getParameterIndexForIdentifier (id) : -1;
}

void Sampler::setAttribute (int index, double value)
{
    // The script's double is narrowed to float, and listeners are told asynchronously.
    if (auto* owner = findSampler ("setAttribute"))
        owner->setAttribute (index, (float) value, juce::sendNotificationAsync);
}

void Sampler::setTimestretchRatio (double ratio)
{
    if (auto* owner = getSampler())
        owner->setTimestretchRatio (ratio);
    else
        reportSoftError ("Invalid sampler call");
}

void Sampler::setTimestretchOptions (const juce::var& options)
{
    auto* owner = getSampler();

    if (owner == nullptr)
        return reportSoftError ("Invalid sampler call");

    // Starts from default options, not from those that the sampler has now.
    TimestretchOptions newOptions;
    newOptions.fromJSON (options);
    owner->setTimestretchOptions (newOptions);
}

juce::var Sampler::getTimestretchOptions() const
{
    if (const auto* owner = getSampler())
        return owner->getTimestretchOptions().toJSON();

    reportSoftError ("Invalid sampler call");
    return {};
}
} // namespace vexa::ScriptingApi
