/*
 * Converts the time-stretch options to and from a script object and builds the tree form on top of
 * that: both directions of the tree go through toJSON() and fromJSON(), so names, defaults and
 * limits are kept in one place.
 */
#include "modules/sampler/TimestretchOptions.h"

#include "base/valuetree/Conversions.h"

namespace vexa
{
namespace
{
// The position in this list is the numeric value of the mode, so its order must follow the enum:
// index 3, "TempoSynced", is Mode::TempoSynced.
const juce::StringArray modeNames { "Disabled", "VoiceStart", "TimeVariant", "TempoSynced" };
}

juce::String TimestretchOptions::getModeName (Mode mode) { return modeNames[(int) mode]; }

TimestretchOptions::Mode TimestretchOptions::getModeForName (const juce::String& name)
{
    // A name that isn't found gives -1, which is Mode::Unknown.
    return (Mode) modeNames.indexOf (name, false);
}

bool TimestretchOptions::operator== (const TimestretchOptions& other) const
{
    return mode == other.mode && tonality == other.tonality && skipLatency == other.skipLatency && numQuarters == other.numQuarters
           && preferredEngine == other.preferredEngine;
}

juce::var TimestretchOptions::toJSON() const
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("Tonality", tonality);
    object->setProperty ("SkipLatency", skipLatency);
    object->setProperty ("Mode", getModeName (mode));
    object->setProperty ("NumQuarters", numQuarters);
    object->setProperty ("PreferredEngine", preferredEngine.toString());
    return juce::var (object);
}

void TimestretchOptions::fromJSON (const juce::var& object)
{
    // Falls back for a missing property and also for a var that holds no object, so that
    // fromJSON() sets every field whatever it is given.
    const auto get = [&object] (const char* name, const juce::var& fallback) {
        if (auto* dynamic = object.getDynamicObject(); dynamic != nullptr && dynamic->hasProperty (name))
            return dynamic->getProperty (name);

        return fallback;
    };

    // A tonality that is not a number would reach the stretcher as one, since clamping lets it through.
    const auto newTonality = (double) get ("Tonality", 0.0);
    tonality = std::isnan (newTonality) ? 0.0 : std::clamp (newTonality, 0.0, 1.0);
    skipLatency = (bool) get ("SkipLatency", false);
    mode = getModeForName (get ("Mode", "Disabled").toString());

    // A count of quarters that is not a number would give every tempo-synced voice the highest ratio: it counts as none given.
    const auto newQuarters = (double) get ("NumQuarters", 0.0);
    numQuarters = std::isnan (newQuarters) ? 0.0 : newQuarters;

    const auto engine = get ("PreferredEngine", "").toString();
    // juce::Identifier must not be built from empty text, so no engine is stored as a null one.
    preferredEngine = engine.isNotEmpty() ? juce::Identifier (engine) : juce::Identifier();
}

juce::ValueTree TimestretchOptions::exportAsValueTree() const { return ValueTreeConversions::valueTreeFromVar (toJSON(), getStaticId()); }

void TimestretchOptions::restoreFromValueTree (const juce::ValueTree& tree)
{
    if (tree.getType() != getStaticId())
    {
        *this = {};
        return;
    }

    juce::var object (new juce::DynamicObject());
    ValueTreeConversions::varFromValueTree (object, tree);
    fromJSON (object);
}
} // namespace vexa
