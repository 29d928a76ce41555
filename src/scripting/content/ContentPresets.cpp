/*
 * Stores the values of saved components in value trees and preset files, and restores them.
 * Restoring takes two passes: the first sets every saved component, the second sends the values
 * out, running control callbacks and moving macros, so that a callback already finds the other
 * components restored. A preset file holds one child per processor, found by its "Processor"
 * property, and storing replaces just the child of this module. File names pass through
 * findPresetFile, which also requires an owner.
 */
#include "base/files/SafeFiles.h"
#include "core/controller/HostLink.h"
#include "core/controller/MainController.h"
#include "core/controller/SampleManager.h"
#include "core/controller/files/FrontendHandler.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/services/presets/UserPresetFiles.h"
#include "scripting/content/ProcessorWithScriptingContent.h"
#include "scripting/content/components/ScriptLabel.h"
#include "scripting/content/components/ScriptSliderPack.h"

namespace vexa
{
namespace
{
/** Made once, as a restore asks for them of every saved control. */
const juce::Identifier typeId ("type"), valueId ("value");

// Storing and both restore passes use this same test, so a component outside it is neither written
// nor reset.
bool isSaved (const ScriptComponent& component) { return component.getScriptObjectProperty (ScriptComponent::saveInPreset); }

juce::ValueTree findControl (const juce::ValueTree& values, const ScriptComponent& component)
{
    static const juce::Identifier id ("id");
    // Controls are matched by component name, so a renamed component no longer finds its old
    // value. The tree is invalid when there is no match.
    return values.getChildWithProperty (id, component.getName().toString());
}

/** Sets the macro that the "macroControl" property names to where the value lies in the component's range. */
void restoreMacro (const ScriptComponent& component)
{
    // Built once: a restore asks this of every saved component.
    static const auto names = ScriptComponent::getMacroOptionNames();
    // The list's first entry is not a macro, hence the - 1: index 1 is macro 0. Index 0 gives -1
    // and a name not in the list gives -2, and both leave below.
    const auto macro = names.indexOf (component.getScriptObjectProperty (ScriptComponent::macroControl).toString()) - 1;

    if (macro < 0)
        return;

    const float low = component.getScriptObjectProperty (ScriptComponent::min),
                high = component.getScriptObjectProperty (ScriptComponent::max);
    // With a range of 0 to 200, a value of 50 gives 0.25, which is then scaled by maxMacroValue.
    // An empty range gives 0 instead of a division by zero, and the clamp catches values outside
    // the range.
    const auto proportion = high != low ? (ScriptComponent::toNormalFloat (component.getValue()) - low) / (high - low) : 0.0f;

    auto& controller = *component.getMainController();
    controller.getMainSynthChain()->setMacroControl (macro, std::clamp (proportion, 0.0f, 1.0f) * MacroControlBroadcaster::maxMacroValue);

    if (auto* plugin = controller.getHost().getAudioProcessor())
        plugin->updateHostDisplay();
}
} // namespace

juce::ValueTree Content::exportAsValueTree() const
{
    juce::ValueTree values ("Content");

    for (const auto& component : getComponents())
        if (isSaved (*component))
            values.appendChild (component->exportAsValueTree(), nullptr);

    return values;
}

void Content::restoreFromValueTree (const juce::ValueTree& values)
{
    for (const auto& component : getComponents())
    {
        if (! isSaved (*component))
            continue;

        // Three cases: a component with no entry goes back to its default, one whose entry has a
        // type is restored from it, and one whose entry has no type keeps its present value.
        if (const auto control = findControl (values, *component); ! control.isValid())
            component->restoreDefaultValue();
        else if (control[typeId].toString().isNotEmpty())
            component->restoreFromValueTree (control);
    }
}

void Content::restoreControlValuesFromPreset (const juce::ValueTree& values)
{
    restoreFromValueTree (values);

    // Fetches each component by index instead of walking a list, as callbacks run between the
    // steps; the loop ends at the first null. The index is also the attribute number in
    // sendRestoredValue, so unsaved components must still be counted.
    for (int i = 0; const auto component = getComponentAt (i); ++i)
    {
        if (isSaved (*component))
        {
            sendRestoredValue (i, *component, findControl (values, *component));
            restoreMacro (*component);
        }
    }
}

// Needs an owner, which restoreAllControlsFromPreset checks before it starts.
void Content::sendRestoredValue (int index, ScriptComponent& component, const juce::ValueTree& control)
{
    const auto isLabel = dynamic_cast<ScriptLabel*> (&component) != nullptr;
    const auto isSliderPack = dynamic_cast<ScriptSliderPack*> (&component) != nullptr;

    // The callbacks of earlier components may have changed this one since it was restored.
    if (! control.isValid())
        component.restoreDefaultValue();
    else if (isSliderPack)
        component.restoreFromValueTree (control);

    // A slider pack's value is read from the component, which has just been restored again; other
    // controls use the stored "value" property, converted with regard to whether it is a label.
    const auto value =
        control.isValid() && ! isSliderPack ? ScriptComponent::convertStoredValue (control[valueId], isLabel) : component.getValue();

    // Text, slider packs, objects and arrays do not fit into a float attribute, so they go
    // straight to the control callback. Plain numbers go through setAttribute, which also notifies
    // the listeners.
    if (isLabel || isSliderPack || value.isObject() || value.isArray())
        getOwner()->controlCallback (&component, value);
    else
        getOwner()->asProcessor().setAttribute (index, ScriptComponent::toNormalFloat (value), juce::sendNotificationAsync);
}

//==============================================================================
std::optional<juce::File> Content::findPresetFile (const juce::String& fileName) const
{
    // Returning nothing here is what lets storeAllControlsAsPreset use the owner without testing
    // it again.
    if (getOwner() == nullptr)
        return {};

    // An absolute path is used as it stands; a relative one must stay below the user preset
    // folder, or there is no file.
    if (juce::File::isAbsolutePath (fileName))
        return juce::File (fileName);

    return getPathBelow (controller->getFrontendHandler().getSubDirectory (FileHandlerBase::UserPresets), fileName);
}

juce::Result Content::storeAllControlsAsPreset (const juce::String& fileName) const
{
    const auto file = findPresetFile (fileName);

    if (! file)
        return juce::Result::fail (fileName + " is not a valid file name");

    // An existing file is read first, so that the entries of other processors survive. If it
    // cannot be read, the method fails and leaves the file as it is.
    auto preset = file->existsAsFile() ? readPresetFile (*file) : juce::ValueTree ("Preset");

    if (! preset.isValid())
        return juce::Result::fail (file->getFullPathName() + " is not a valid .xml file");

    const auto& id = getOwner()->asProcessor().getId();
    // The new entry takes the old one's place. If there is none the index is -1, for which
    // removeChild does nothing and addChild appends.
    const auto index = preset.indexOf (preset.getChildWithProperty ("Processor", id));
    preset.removeChild (index, nullptr);
    preset.addChild (exportAsValueTree().setProperty ("Processor", id, nullptr), index, nullptr);

    juce::XmlElement::TextFormat format;
    // A fixed line ending in place of JUCE's default "\r\n".
    format.newLineChars = "\n";
    return replaceFileWithText (*file, preset.toXmlString (format));
}

juce::Result Content::restoreAllControlsFromPreset (const juce::String& fileName)
{
    if (getOwner() == nullptr)
        return juce::Result::fail ("Preset ID not found");

    const auto& id = getOwner()->asProcessor().getId();
    juce::ValueTree values;

    // The presets that the controller holds come first, and the last entry of the name with values for this module wins.
    for (const auto& stored : controller->getSampleManager().getStoredPresets())
        if (stored["FileName"].toString() == fileName)
            if (const auto found = stored.getChildWithProperty ("Processor", id); found.isValid())
                values = found;

    // The file is consulted when no stored preset had values for this module.
    if (! values.isValid())
        if (const auto file = findPresetFile (fileName))
            values = readPresetFile (*file).getChildWithProperty ("Processor", id);

    // A name with no values for this module restores every saved control to its default, callbacks and all.
    restoreControlValuesFromPreset (values.isValid() ? values : juce::ValueTree ("Content"));
    return values.isValid() ? juce::Result::ok() : juce::Result::fail ("Preset ID not found");
}
} // namespace vexa
