#pragma once

#include "core/processors/ProcessorIterator.h"
#include "data/ExternalData.h"

namespace vexa
{
class Modulator;
}

/** Searches and edits of a processor tree. They allocate and take the iterator lock, and a search includes its root. */
namespace vexa::ProcessorHelpers
{
/** What a control can be connected to besides an attribute. */
enum SpecialParameter
{
    noParameter = -1,
    intensityParameter = -2,
    bypassParameter = -3,
    enabledParameter = -4
};

Processor* findProcessorWithId (const Processor* root, const juce::String& id);

/** Follows the parent links only, to the parent or to the nearest sound generator. Any thread. */
Processor* findParentProcessor (const Processor* child, bool getParentSynth);

/** Searches the whole tree if the parent links lead nowhere. */
Processor* findParentProcessorInTree (const Processor* child, bool getParentSynth);

template <typename T>
T* getFirstProcessorWithType (const Processor* root)
{
    return ProcessorIterator<T> (root).getNext();
}

/** For a class that has weak references of its own. */
template <typename T>
juce::Array<juce::WeakReference<T>> collectProcessorsOfType (const Processor* root)
{
    juce::Array<juce::WeakReference<T>> found;

    for (auto* processor : ProcessorIterator<T> (root))
        found.add (processor);

    return found;
}

template <typename T>
juce::StringArray getIdsOfType (const Processor* root)
{
    juce::StringArray ids;

    for (auto* processor : ProcessorIterator<> (root))
        if (dynamic_cast<T*> (processor) != nullptr)
            ids.add (processor->getId());

    return ids;
}

juce::StringArray getIdsOfProcessorsWithData (const Processor* root, plyx::ExternalData::DataType);

/** A blank entry, then the id of every other module of the tree that is not a mere chain. */
juce::StringArray getListOfAllConnectableProcessors (const Processor* asking);

/** An attribute index or a SpecialParameter. The processor may be null. */
int getParameterIndexForId (const Processor*, const juce::Identifier& parameterId);

/** The name that the host sees, or else the parameter id. */
juce::String getParameterNameForAutomation (const Processor*, int index);

juce::String getBase64State (const Processor*, bool scriptContentOnly = false);

/** The module keeps its id. False, with nothing changed, if the text is not a state that it can take. */
bool restoreFromBase64State (Processor*, const juce::String& text, bool scriptContentOnly = false);

/** Appends a new module with a unique id to the chain at that child index, or to the processor itself for -1.
    Null if that is no chain, or the chain doesn't know the type.
*/
Processor* createProcessorInChain (Processor*, const juce::Identifier& type, int chainIndex);

/** Renames the processor and the modules in its chains; for a container, its sound generators and theirs. */
void makeChildIdsUnique (Processor*);

/** The modulator with that id below the container; if there is none, a new one of that type in one of its chains. */
Modulator* getOrCreateGlobalModulator (Processor* container, const juce::Identifier& type, const juce::String& id, int chainIndex);
} // namespace vexa::ProcessorHelpers
