/*
 * Builds the object that tells a floating tile which panel to show and how. A change of a colour,
 * or of a property from ContentType on, is merged into a fresh copy that then replaces the stored
 * object, so whoever holds the earlier one never sees it change. A script can also hand over a
 * whole description through setContentData().
 */
#include "scripting/content/components/ScriptFloatingTile.h"

#include "base/values/Json.h"
#include "ui/tiles/PanelRegistry.h"

namespace vexa
{
namespace
{
/** A new object with the same members. Anything that is no object gives an empty one. */
juce::DynamicObject::Ptr copyMembers (const juce::var& source)
{
    // Copies one level only. Nested objects stay shared with the source, so one that is to be
    // changed has to be copied as well.
    juce::DynamicObject::Ptr copy (new PlainObject);

    if (auto* object = source.getDynamicObject())
        copy->getProperties() = object->getProperties();

    return copy;
}
} // namespace

ScriptFloatingTile::ScriptFloatingTile (Content& parent, const juce::ValueTree& node) : ScriptComponent (parent, node)
{
    addProperties ({ { "itemColour3", 0 },
                     { "updateAfterInit", true },
                     { "ContentType", "Empty" },
                     { "Font", "Default" },
                     { "FontSize", 14.0 },
                     { "Data", "{\n}" } });

    setDefaults ({ { width, 200 }, { height, 100 }, { saveInPreset, false } });
    setPriorityProperties ({ ContentType });

    setHidden ({ saveInPreset, macroControl, min, max, defaultValue, pluginParameterName, text, tooltip, useUndoManager, processorId,
                 parameterId, isMetaParameter, linkedTo, automationID });

    addMethod<&ScriptFloatingTile::setContentData> ("setContentData");
}

juce::StringArray ScriptFloatingTile::getOptionsFor (const juce::Identifier& id) const
{
    if (getPropertyIndex (id) == Font)
        return getFontNames();

    // Only what an interface may embed: the others are layouts, tools and the interface panel, which would show the
    // interface inside itself.
    if (getPropertyIndex (id) == ContentType)
        return PanelRegistry::getTypeIds (PanelRegistry::Group::Interface);

    return ScriptComponent::getOptionsFor (id);
}

void ScriptFloatingTile::setContentData (const juce::var& description)
{
    const auto isObject = description.getDynamicObject() != nullptr;
    // A copy: the tile reads it on the message thread while the script may go on changing its own object.
    contentData.set (isObject ? cloneValue (description) : description);

    if (isObject)
    {
        // The description is stored before this, so that applyProperty() merges the type into the
        // new one. Announcing it separately also reaches listeners when the type is the same and
        // only other members differ.
        setScriptObjectProperty (ContentType, description["Type"], juce::dontSendNotification);
        announceProperty (ContentType);
    }
}

void ScriptFloatingTile::applyProperty (int index, const juce::var& newValue, juce::NotificationType notification)
{
    // Relies on the base class numbering its colours in a row from bgColour to textColour.
    const auto isColour = (index >= bgColour && index <= textColour) || index == itemColour3;

    // updateAfterInit is numbered below ContentType, so it stays out of the description and goes
    // straight to the base class.
    if (isColour || index >= ContentType)
    {
        const auto description = copyMembers (contentData.get());

        if (isColour)
        {
            // The copied description still shares its ColourData with the object handed out
            // before, hence this second copy.
            const auto colours = copyMembers (description->getProperty ("ColourData"));
            // itemColour is stored under a numbered key, while the other colours keep their
            // property names.
            colours->setProperty (index == itemColour ? juce::Identifier ("itemColour1") : getIdFor (index), newValue);
            description->setProperty ("ColourData", colours.get());
        }
        else if (index == Data)
        {
            // The members are laid over the description: {"FontSize": 20} replaces a FontSize of
            // 14 and leaves Font alone. Text that parses to no object adds nothing.
            const auto settings = copyMembers (parseJson (newValue.toString()));

            for (const auto& member : settings->getProperties())
                description->setProperty (member.name, member.value);
        }
        else if (index == ContentType)
        {
            description->setProperty ("Type", newValue.toString());
        }
        else
        {
            description->setProperty (getIdFor (index), newValue);
        }

        contentData.set (description.get());
    }

    ScriptComponent::applyProperty (index, newValue, notification);
}
} // namespace vexa
