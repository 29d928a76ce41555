#pragma once

#include "core/processors/modulators/ModulationMode.h"
#include "core/processors/registry/ModuleTypes.h"

#include <vector>

namespace juce
{
class PopupMenu;
}

namespace vexa
{
class MainController;
class Processor;

/** The module types that one chain offers, and the way to create them for it. FactoryTypes.h has one for each kind of chain. */
class FactoryType
{
public:
    struct ProcessorEntry
    {
        juce::Identifier type;
        juce::String name;
    };

    /** Narrows what a chain offers. It doesn't stop a preset from restoring a refused type. */
    class Constrainer
    {
    public:
        using Ptr = std::shared_ptr<const Constrainer>;

        virtual ~Constrainer() = default;

        virtual bool allowType (const juce::Identifier& type) const = 0;
        virtual juce::String getDescription() const = 0;
    };

    virtual ~FactoryType() = default;

    /** Every type, allowed or not. A type index is a position in this list. */
    const std::vector<ProcessorEntry>& getTypeNames() const noexcept { return typeNames; }

    /** -1 for an unknown type. */
    int getProcessorTypeIndex (const juce::Identifier& type) const;

    /** Null for an index out of range, or a type for which no creator is registered. */
    std::unique_ptr<Processor> createProcessor (int typeIndex, const juce::String& id) const;

    bool allowType (const juce::Identifier& type) const;
    std::vector<ProcessorEntry> getAllowedTypes() const;
    int getNumProcessors() const { return (int) getAllowedTypes().size(); }

    void setConstrainer (Constrainer::Ptr newConstrainer) { constrainer = std::move (newConstrainer); }
    const Constrainer::Ptr& getConstrainer() const noexcept { return constrainer; }

    /** An item's id is startIndex plus its position in getAllowedTypes(). Returns the first id after them. */
    virtual int fillPopupMenu (juce::PopupMenu&, int startIndex) const;

    /** The name, or else the module's id, with a number at its end that sets it apart from the rest of the tree. */
    static juce::String getUniqueName (const Processor*, juce::String name = {});

protected:
    FactoryType (Processor* owner, std::initializer_list<ModuleTypes::Family>, int numVoices = 1,
                 ModulationMode = ModulationMode::GainMode);

    /** These number the family's allowed types from firstId, and return the first id after them. */
    int addMenuItems (juce::PopupMenu&, ModuleTypes::Family, int firstId, bool sortByName) const;
    int addSubMenu (juce::PopupMenu&, const juce::String& title, ModuleTypes::Family, int firstId) const;

private:
    MainController* const controller;
    const std::vector<ModuleTypes::Family> families;
    const int numVoices;
    const ModulationMode mode;
    std::vector<ProcessorEntry> typeNames;
    Constrainer::Ptr constrainer;
};
} // namespace vexa
