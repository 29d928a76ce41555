#pragma once

#include "core/processors/ModuleSymbols.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace vexa
{
/** What the six script modules share over their processor base: the scripted interface, the script and its networks,
    their state in that order, and a new script's preparation. Each module adds its callbacks, its objects, its
    attribute rule where it is not the forwarding one, and its own signal work.
*/
template <typename ProcessorBase>
class ScriptModule : public ProcessorBase, public ProcessorWithScriptingContent, public JavascriptProcessor
{
public:
    template <typename... Arguments>
    explicit ScriptModule (Arguments&&... arguments)
        : ProcessorBase (std::forward<Arguments> (arguments)...),
          ProcessorWithScriptingContent (static_cast<Processor&> (*this)),
          JavascriptProcessor (static_cast<ProcessorWithScriptingContent&> (*this))
    {
    }

    void controlCallbackFinished (const juce::Result& result) override { reportFailure (result); }

    /** The six share one icon, whatever their family. */
    juce::Path getSymbol() const override { return createModuleSymbol (ModuleSymbol::scriptModule); }
    bool hasScript() const override { return true; }
    void recompile() override { compileScript(); }

    /** The forwarding rule: a network that takes the controls has the attributes, else the interface. */
    float getAttribute (int index) const override { return getActiveParameterHandler().getParameter (index); }
    void setInternalAttribute (int index, float value) override { getActiveParameterHandler().setParameter (index, value); }
    int getNumParameters() const override { return getActiveParameterHandler().getNumParameters(); }
    juce::Identifier getIdentifierForParameterIndex (int index) const override { return getActiveParameterHandler().getParameterId (index); }
    int getParameterIndexForIdentifier (const juce::Identifier& id) const override { return getActiveParameterHandler().getParameterIndex (id); }

    juce::ValueTree exportScriptContent() const override { return exportContentValues(); }
    void restoreScriptContent (const juce::ValueTree& values) override { restoreContentValues (values); }

    /** The base's state, then the interface's values, then the script with its networks. */
    juce::ValueTree exportAsValueTree() const override
    {
        auto state = ProcessorBase::exportAsValueTree();
        saveContent (state);
        saveScript (state);
        return state;
    }

    void restoreFromValueTree (const juce::ValueTree& state) override
    {
        ProcessorBase::restoreFromValueTree (state);
        restoreScriptAndContent (state);
    }

protected:
    /** The script, which compiles or waits, then the interface's values. */
    void restoreScriptAndContent (const juce::ValueTree& state)
    {
        restoreScript (state);
        restoreContent (state);
    }

    /** A new script gets its "prepareToPlay", and a network its specifications, at once. */
    void postCompileHook() override
    {
        const auto& processor = static_cast<const Processor&> (*this);

        if (processor.getSampleRate() > 0.0)
            this->prepareToPlay (processor.getSampleRate(), processor.getLargestBlockSize());
    }
};
} // namespace vexa
