/*
 * Collects the name, description, parameter and chain texts of a module type; entries keep the
 * order of adding, and nothing sorts them or rejects duplicate indexes.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vexa
{
/** The help texts of a module type. */
struct ProcessorDocumentation
{
    struct Entry
    {
        int index = 0;
        juce::Identifier id;
        juce::String title, description;
    };

    void addParameter (Entry entry) { parameters.push_back (std::move (entry)); }
    void addChain (Entry entry) { chains.push_back (std::move (entry)); }

    juce::String name, description;
    std::vector<Entry> parameters, chains;
};
} // namespace vexa
