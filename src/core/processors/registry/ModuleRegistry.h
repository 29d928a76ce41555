#pragma once

#include "core/processors/ModuleSymbols.h"
#include "core/processors/modulators/ModulationMode.h"

#include <juce_core/juce_core.h>

#include <map>

namespace vexa
{
class MainController;
class Processor;

/** Knows how to create the types of ModuleTypes. Each controller has one, filled by the rooms that define the modules. */
class ModuleRegistry
{
public:
    struct Arguments
    {
        MainController* controller;
        juce::String id;
        int numVoices;
        ModulationMode mode;
    };

    using Creator = std::function<std::unique_ptr<Processor> (const Arguments&)>;

    /** Starts with the containers, which are part of the tree itself. */
    ModuleRegistry();

    /** Replaces an earlier creator of that type. Call this before any chain is filled. */
    void add (const juce::Identifier& type, Creator);

    /** For a class that is constructed from the controller and the id, followed by the number of voices, the mode, or both. */
    template <typename Module>
    void add (const juce::Identifier& type)
    {
        add (type, construct<Module>);
    }

    bool canCreate (const juce::Identifier& type) const;

    /** Null for a type that has no creator. */
    std::unique_ptr<Processor> create (const juce::Identifier& type, const Arguments&) const;

    /** Draws the icon of a name as the screen's chain bar does. */
    using IconSource = std::function<juce::Path (const juce::String& iconName)>;

    /** The modulator families show the chain bar's icons. Message thread, before the tree is shown. */
    void setIconSource (IconSource);

    /** The icon of that name, or the family's own outline while no source has been given. */
    juce::Path createIcon (const juce::String& iconName, ModuleSymbol fallback) const;

private:
    template <typename Module>
    static std::unique_ptr<Processor> construct (const Arguments& a)
    {
        if constexpr (std::is_constructible_v<Module, MainController*, juce::String, int, ModulationMode>)
            return std::make_unique<Module> (a.controller, a.id, a.numVoices, a.mode);
        else if constexpr (std::is_constructible_v<Module, MainController*, juce::String, ModulationMode>)
            return std::make_unique<Module> (a.controller, a.id, a.mode);
        else if constexpr (std::is_constructible_v<Module, MainController*, juce::String, int>)
            return std::make_unique<Module> (a.controller, a.id, a.numVoices);
        else
            return std::make_unique<Module> (a.controller, a.id);
    }

    std::map<juce::String, Creator> creators;
    IconSource iconSource;
};
} // namespace vexa
