/*
 * Joins the type tables of the chosen families into one flat list, whose positions are the type
 * indices, and uses it to create modules through the controller's registry and to fill menus. The
 * list is built once in the constructor, while the constrainer is asked again at each query, so a
 * new one takes effect without moving an index. Unique names need no factory: they come from a
 * walk over the whole tree.
 */
#include "core/processors/registry/FactoryType.h"

#include "base/text/TrailingInteger.h"
#include "core/controller/MainController.h"
#include "core/processors/ProcessorIterator.h"
#include "core/processors/registry/ModuleRegistry.h"
#include "core/processors/synths/ModulatorSynthChain.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
namespace
{
juce::String withoutTrailingNumber (const juce::String& name)
{
    // A name without digits can't contain the number's text, and JUCE then returns the whole
    // string.
    return name.upToLastOccurrenceOf (juce::String (getTrailingInteger (name)), false, false);
}
} // namespace

FactoryType::FactoryType (Processor* owner, std::initializer_list<ModuleTypes::Family> offered, int voices, ModulationMode modulationMode)
    : controller (owner->getMainController()), families (offered), numVoices (voices), mode (modulationMode)
{
    for (const auto family : families)
        for (const auto& type : ModuleTypes::getTypes (family))
            typeNames.push_back ({ type.id, type.displayName });
}

int FactoryType::getProcessorTypeIndex (const juce::Identifier& type) const
{
    const auto found = std::find_if (typeNames.begin(), typeNames.end(), [&] (const auto& entry) { return entry.type == type; });
    return found == typeNames.end() ? -1 : (int) (found - typeNames.begin());
}

std::unique_ptr<Processor> FactoryType::createProcessor (int typeIndex, const juce::String& id) const
{
    // The -1 that getProcessorTypeIndex() gives for an unknown type ends here too, so its result
    // can be passed on unchecked.
    if (! juce::isPositiveAndBelow (typeIndex, typeNames.size()))
        return nullptr;

    return controller->getModuleRegistry().create (typeNames[(size_t) typeIndex].type, { controller, id, numVoices, mode });
}

bool FactoryType::allowType (const juce::Identifier& type) const
{
    return (constrainer == nullptr || constrainer->allowType (type)) && getProcessorTypeIndex (type) >= 0;
}

std::vector<FactoryType::ProcessorEntry> FactoryType::getAllowedTypes() const
{
    auto allowed = typeNames;
    std::erase_if (allowed, [this] (const auto& entry) { return ! allowType (entry.type); });
    return allowed;
}

int FactoryType::fillPopupMenu (juce::PopupMenu& menu, int startIndex) const
{
    // Visits the families in the order in which the constructor joined them, as the ids would
    // otherwise not match getAllowedTypes().
    for (const auto family : families)
        startIndex = addMenuItems (menu, family, startIndex, true);

    return startIndex;
}

int FactoryType::addMenuItems (juce::PopupMenu& menu, ModuleTypes::Family family, int firstId, bool sortByName) const
{
    std::vector<std::pair<juce::String, int>> items;

    // Ids are given out in table order before the sort, so sorting moves just the rows. From 10,
    // Velocity gets 11 and KeyNumber 12, yet "Notenumber Modulator" is shown above "Velocity
    // Modulator". A refused type uses up no id.
    for (const auto& type : ModuleTypes::getTypes (family))
        if (allowType (type.id))
            items.emplace_back (type.displayName, firstId++);

    if (sortByName)
        std::sort (items.begin(), items.end());

    for (const auto& [name, itemId] : items)
        menu.addItem (itemId, name);

    return firstId;
}

int FactoryType::addSubMenu (juce::PopupMenu& menu, const juce::String& title, ModuleTypes::Family family, int firstId) const
{
    juce::PopupMenu subMenu;
    const auto nextId = addMenuItems (subMenu, family, firstId, true);
    menu.addSubMenu (title, subMenu);
    return nextId;
}

juce::String FactoryType::getUniqueName (const Processor* processor, juce::String name)
{
    const Processor* root = processor->getMainController()->getMainSynthChain();

    if (processor == root)
        return root->getId();

    const auto stem = withoutTrailingNumber (name.isEmpty() ? processor->getId() : name);
    juce::StringArray otherIds;
    int number = 0;
    bool isCounting = true;

    // Counts the namesakes up to and including the module itself. If the others are LFO1 and LFO3
    // and a new LFO comes last, the count is 3; LFO3 is taken, so it becomes LFO4.
    for (auto* other : ProcessorIterator<> (root))
    {
        if (isCounting && withoutTrailingNumber (other->getId()) == stem)
            ++number;

        // Its own id stays out of the list, so a module that already has the right number keeps
        // it.
        if (other == processor)
            isCounting = false;
        else
            otherIds.add (other->getId());
    }

    // Counting alone gives a number that is taken once a namesake has been deleted, or comes later in the tree.
    while (otherIds.contains (stem + juce::String (number)))
        ++number;

    return stem + juce::String (number);
}
} // namespace vexa
