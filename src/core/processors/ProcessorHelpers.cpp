/*
 * Finds modules in the tree, turns their state into text and back, and adds new modules to chains.
 * Searches walk down from a root, and the kind of a module is told by dynamic casts, for which
 * null is simply no match. createProcessorInChain() prepares a module before it joins its chain
 * and makes ids unique afterwards; getOrCreateGlobalModulator() searches first and creates only
 * when nothing has the id.
 */
#include "core/processors/ProcessorHelpers.h"

#include "base/valuetree/Conversions.h"
#include "core/controller/MainController.h"
#include "core/processors/modulators/ModulatorChain.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "data/ExternalDataHolder.h"

namespace vexa::ProcessorHelpers
{
namespace
{
template <typename T>
bool is (const Processor* processor)
{
    return dynamic_cast<const T*> (processor) != nullptr;
}

bool hasChild (const Processor& processor, const Processor* child)
{
    for (int i = 0; i < processor.getNumChildProcessors(); ++i)
        if (processor.getChildProcessor (i) == child)
            return true;

    return false;
}

template <typename Function>
void forEachModuleOf (Processor* processor, Function&& function)
{
    // Does nothing for null or for a module that is not a chain, so callers can pass any child.
    if (auto* chain = dynamic_cast<Chain*> (processor))
        for (int i = 0; i < chain->getHandler()->getNumProcessors(); ++i)
            function (chain->getHandler()->getProcessor (i));
}

void makeIdUnique (Processor* processor) { processor->setId (FactoryType::getUniqueName (processor)); }
} // namespace

Processor* findProcessorWithId (const Processor* root, const juce::String& id)
{
    // The root is compared first and wins over a module below it with the same id.
    if (root != nullptr && root->getId() == id)
        return const_cast<Processor*> (root);

    for (auto* processor : ProcessorIterator<> (root))
        if (processor->getId() == id)
            return processor;

    return nullptr;
}

Processor* findParentProcessor (const Processor* child, bool getParentSynth)
{
    auto* parent = child != nullptr ? child->getParentProcessor() : nullptr;

    // Starts at the parent, so a synth is never its own result. Chains and modulators on the way
    // are passed over, and without a synth above the result is null.
    while (getParentSynth && parent != nullptr && ! is<ModulatorSynth> (parent))
        parent = parent->getParentProcessor();

    return parent;
}

Processor* findParentProcessorInTree (const Processor* child, bool getParentSynth)
{
    const Processor* root = child->getMainController()->getMainSynthChain();

    if (child == root)
        return nullptr;

    // The parent link is the short way. The walk over the tree below serves a module whose links
    // don't lead to a result.
    if (auto* parent = findParentProcessor (child, getParentSynth))
        return parent;

    // For a module that is no synth, the answer is the synth that the walk passed last before
    // reaching it; this relies on the iterator visiting a synth ahead of its contents. For a
    // synth, or when any parent will do, the walk looks for the module that has the child
    // directly.
    const auto wantsLastSynth = getParentSynth && ! is<ModulatorSynth> (child);
    Processor* lastSynth = nullptr;

    for (auto* processor : ProcessorIterator<> (root))
    {
        if (! wantsLastSynth && hasChild (*processor, child))
            return processor;

        if (wantsLastSynth && processor == child)
            return lastSynth;

        if (is<ModulatorSynth> (processor))
            lastSynth = processor;
    }

    return nullptr;
}

juce::StringArray getIdsOfProcessorsWithData (const Processor* root, plyx::ExternalData::DataType type)
{
    juce::StringArray ids;

    for (auto* processor : ProcessorIterator<> (root))
        if (auto* holder = dynamic_cast<plyx::ExternalDataHolder*> (processor); holder != nullptr && holder->getNumDataObjects (type) > 0)
            ids.add (processor->getId());

    return ids;
}

juce::StringArray getListOfAllConnectableProcessors (const Processor* asking)
{
    // The list begins with a blank entry, so it is not empty even without any candidate, and the
    // first id stands at index 1.
    juce::StringArray ids (" ");

    for (auto* processor : ProcessorIterator<> (asking->getMainController()->getMainSynthChain()))
        if (processor != asking && (! is<Chain> (processor) || is<ModulatorSynth> (processor)))
            ids.add (processor->getId());

    return ids;
}

int getParameterIndexForId (const Processor* processor, const juce::Identifier& parameterId)
{
    // These three names come before the module's own attributes: an attribute called "Enabled"
    // would not be found by its index here. They are also answered for a null processor, which
    // otherwise gives noParameter.
    if (parameterId == juce::StringRef ("Intensity"))
        return intensityParameter;

    if (parameterId == juce::StringRef ("Bypass"))
        return bypassParameter;

    if (parameterId == juce::StringRef ("Enabled"))
        return enabledParameter;

    for (int i = 0; processor != nullptr && i < processor->getNumAttributes(); ++i)
        if (processor->getIdentifierForParameterIndex (i) == parameterId)
            return i;

    return noParameter;
}

juce::String getParameterNameForAutomation (const Processor* processor, int index)
{
    if (processor == nullptr)
        return {};

    const auto name = processor->getPluginParameterName (index);
    // The name known to the host goes before the attribute's id.
    return name.isNotEmpty() ? name : processor->getIdentifierForParameterIndex (index).toString();
}

juce::String getBase64State (const Processor* processor, bool scriptContentOnly)
{
    const auto state = scriptContentOnly ? processor->exportScriptContent() : processor->exportAsValueTree();
    // A module without a scripted interface exports an invalid tree, which becomes an empty text.
    return state.isValid() ? ValueTreeConversions::valueTreeToBase64 (state) : juce::String();
}

bool restoreFromBase64State (Processor* processor, const juce::String& text, bool scriptContentOnly)
{
    const auto state = ValueTreeConversions::valueTreeFromBase64 (text);

    if (scriptContentOnly)
    {
        // Both sides must have content: the text has to give a tree, and the module has to have an
        // interface that can take it.
        if (! state.isValid() || ! processor->exportScriptContent().isValid())
            return false;

        processor->restoreScriptContent (state);
        return true;
    }

    // Text that gives no processor's tree restores nothing: an empty tree would set every attribute to its default.
    if (! state.hasType ("Processor"))
        return false;

    // The module bears the stored id only during the restore. A state copied from "Sine 1" into
    // "Sine 2" thus leaves the module named "Sine 2". No return may come between the two changes
    // of the id.
    const auto ownId = processor->getId();

    if (const auto storedId = state["ID"].toString(); storedId.isNotEmpty())
        processor->setId (storedId);

    processor->restoreFromValueTree (state);
    processor->setId (ownId);
    return true;
}

Processor* createProcessorInChain (Processor* processor, const juce::Identifier& type, int chainIndex)
{
    // At -1 the processor itself is the chain to add to; any other index picks one of its
    // children. A missing child ends in the null result below.
    if (processor != nullptr && chainIndex != -1)
        processor = processor->getChildProcessor (chainIndex);

    auto* chain = dynamic_cast<Chain*> (processor);

    if (chain == nullptr)
        return nullptr;

    auto& factory = *chain->getFactoryType();
    auto module = factory.createProcessor (factory.getProcessorTypeIndex (type), type.toString());

    if (module == nullptr)
        return nullptr;

    // The children of a group sound through the group's envelope.
    if (auto* synth = dynamic_cast<ModulatorSynth*> (module.get());
        synth != nullptr && processor->getType() != juce::StringRef ("SynthGroup"))
        synth->createDefaultEnvelope();

    // Ownership goes to the handler here, so from now on only the returned pointer may be used.
    auto* added = chain->getHandler()->add (std::move (module));

    if (added != nullptr)
        makeChildIdsUnique (added);

    return added;
}

void makeChildIdsUnique (Processor* processor)
{
    makeIdUnique (processor);

    // A synth that holds other modules passes the whole procedure on to each of them, and so on
    // downwards. For any other module only the modules directly in its child chains are renamed.
    if (is<ModulatorSynth> (processor) && is<Chain> (processor))
        forEachModuleOf (processor, makeChildIdsUnique);
    else
        for (int i = 0; i < processor->getNumChildProcessors(); ++i)
            forEachModuleOf (processor->getChildProcessor (i), makeIdUnique);
}

Modulator* getOrCreateGlobalModulator (Processor* container, const juce::Identifier& type, const juce::String& id, int chainIndex)
{
    // An id that belongs to another kind of module gives null, and nothing is created.
    if (auto* existing = findProcessorWithId (container, id))
        return dynamic_cast<Modulator*> (existing);

    auto* modulator = dynamic_cast<Modulator*> (createProcessorInChain (container, type, chainIndex));

    if (modulator != nullptr)
        modulator->setId (id);

    return modulator;
}
} // namespace vexa::ProcessorHelpers
