/*
 * Gathers the types that a processor's child chains allow and registers a constant for each, whose
 * value is its own name.
 */
#include "scripting/api/ModuleIds.h"

#include "core/processors/Chain.h"
#include "core/processors/Processor.h"

namespace vexa::ScriptingApi
{
ModuleIds::ModuleIds (const Processor* synth)
{
    // Several chains may allow one type: the set keeps it once, and in sorted order.
    std::set<juce::String> types;

    for (int i = 0; synth != nullptr && i < synth->getNumChildProcessors(); ++i)
        if (const auto* chain = dynamic_cast<Chain*> (synth->getChildProcessor (i)))
            for (const auto& entry : chain->getFactoryType()->getAllowedTypes())
                types.insert (entry.type.toString());

    for (const auto& type : types)
        addConstant (type, type);
}
} // namespace vexa::ScriptingApi
