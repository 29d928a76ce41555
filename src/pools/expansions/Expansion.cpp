/*
 * Reads an expansion's description from its folder and answers questions about its name, folders
 * and properties. The constructor sets up a default description, so that data is not null even if
 * initialise fails; initialise then replaces it with what the info file says. Both go through
 * setData, where data and name are exchanged together. The free functions at the end tell whether
 * the current expansion takes the product's place.
 */
#include "pools/expansions/Expansion.h"

#include "base/files/SafeFiles.h"
#include "core/controller/MainController.h"
#include "pools/PoolCollection.h"
#include "pools/expansions/ExpansionHandler.h"

namespace vexa
{
Expansion::Data::Data (const juce::File& folder, juce::ValueTree source, const MainController& controller)
    : tree (std::move (source)),
      name (tree, "Name", nullptr, folder.getFileName()),
      projectName (tree, "ProjectName", nullptr, controller.getProjectInfo().productName),
      projectVersion (tree, "ProjectVersion", nullptr, controller.getProjectInfo().version),
      version (tree, "Version", nullptr, "1.0.0"),
      tags (tree, "Tags", nullptr, "")
{
    // A CachedValue returns its default without writing it to the tree. Writing the defaults in
    // makes them part of what saveInfoFile and getPropertyObject give out. The tree shares its
    // content with the caller's, so the caller sees them too.
    for (const auto* value : { &name, &projectName, &projectVersion, &version, &tags })
        setDefaultIfMissing (tree, *value);
}

void Expansion::Data::setDefaultIfMissing (juce::ValueTree& target, const juce::CachedValue<juce::String>& value)
{
    if (target.isValid() && ! target.hasProperty (value.getPropertyID()))
        target.setProperty (value.getPropertyID(), value.getDefault(), nullptr);
}

juce::File Expansion::getInfoFile (const juce::File& folder, Type type)
{
    // The names stand in the order of the Type values, which serve as the index: Encrypted is 2
    // and gives info.vxp.
    constexpr std::array names { "expansion_info.xml", "info.vxi", "info.vxp" };
    return folder.getChildFile (names[(size_t) type]);
}

Expansion::Expansion (MainController* controller, const juce::File& folder) : FileHandlerBase (controller), root (folder)
{
    setData (juce::ValueTree (infoType));
}

juce::Result Expansion::initialise()
{
    const auto xml = juce::parseXML (getInfoFile (root, Type::FileBased));
    checkSubDirectories();
    return setData (xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree());
}

juce::Result Expansion::setData (const juce::ValueTree& tree)
{
    // Checked before anything is replaced, so a failed read leaves the earlier description, which
    // at first is the one with the folder's name.
    if (! tree.hasType (infoType))
        return juce::Result::fail ("Its description can't be read");

    data = std::make_unique<Data> (root, tree, *getMainController());
    name = data->name;
    // The wildcard ends at "}", so a name such as "A}B" would close it early. The new data and
    // name stay in place even when this fails.
    return name.containsChar ('}') ? juce::Result::fail ("Its name can't be used in a reference") : juce::Result::ok();
}

juce::File Expansion::getSubDirectory (SubDirectories kind) const
{
    const auto found = FileHandlerBase::getSubDirectory (kind);
    return found != juce::File() || kind == numSubDirectories ? found : root.getChildFile (getSubDirectoryName (kind));
}

juce::Array<FileHandlerBase::SubDirectories> Expansion::getSubDirectoryIds() const
{
    return { AudioFiles, Images, SampleMaps, MidiFiles, UserPresets, Samples, AdditionalSourceCode };
}

juce::var Expansion::getPropertyObject() const
{
    const juce::DynamicObject::Ptr object = new juce::DynamicObject();

    for (int i = 0; i < data->tree.getNumProperties(); ++i)
        object->setProperty (data->tree.getPropertyName (i), data->tree[data->tree.getPropertyName (i)]);

    return object.get();
}

juce::String Expansion::getWildcard() const { return PoolHelpers::Reference::expansionWildcardStart + name + "}"; }

bool Expansion::isRequired() const
{
    return getMainController()->getExpansionHandler().getCurrentExpansion() == this
           || getPools().getSampleMapPool().getNumLoadedEntries() > 0;
}

juce::Result Expansion::saveInfoFile() const { return replaceFileWithText (getInfoFile (root, Type::FileBased), data->tree.toXmlString()); }

bool FullInstrumentExpansion::isFullExpansionMode (const MainController* controller) noexcept
{
    // Without a controller there is no product to ask, and no product is in this mode by default.
    return controller != nullptr && controller->getProjectInfo().expansionType == ProjectInfo::ExpansionType::Full;
}

Expansion* FullInstrumentExpansion::getCurrentFullExpansion (const MainController* controller)
{
    return isFullExpansionMode (controller) ? controller->getExpansionHandler().getCurrentExpansion() : nullptr;
}
} // namespace vexa
