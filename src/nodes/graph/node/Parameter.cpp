#include "nodes/graph/node/Parameter.h"

#include "nodes/graph/network/DspNetwork.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis
{
namespace
{
vexa::ScriptHost* getScriptHostOf (NodeBase* node)
{
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;
    return network != nullptr ? network->getScriptHost() : nullptr;
}
} // namespace

Parameter::Parameter (NodeBase* parentNode, const juce::ValueTree& tree)
    : ConstScriptingObject (getScriptHostOf (parentNode)), parent (parentNode), data (tree)
{
    registerScriptMethods();

    using enum vexa::valuetree::AsyncMode;

    valueListener.setCallback (data, { PropertyIds::Value }, Synchronous,
                               [this] (const juce::Identifier&, const juce::var& value) { setValueAsync ((double) value); });

    rangeListener.setCallback (data, vexa::ParameterRange::getRangePropertyIds(), Synchronous,
                               [this] (const juce::Identifier&, const juce::var&)
                               {
                                   if (dynamicParameter != nullptr)
                                       dynamicParameter->updateRange (data);
                               });

    removeListener.setCallback (data, Synchronous, false,
                                [this] (juce::ValueTree&)
                                {
                                    if (NodeBase::isBeingMovedByParent (parent.get()))
                                        return;

                                    if (auto list = connectionTree.getParent(); list.isValid())
                                        list.removeChild (connectionTree, parent != nullptr ? parent->getUndoManager() : nullptr);
                                });
}

Parameter::~Parameter() { masterReference.clear(); }

NodeBase* Parameter::getParentNode() const { return parent.get(); }

double Parameter::getValue() const
{
    if (dynamicParameter != nullptr)
        return dynamicParameter->getDisplayValue();

    return (double) data.getProperty (PropertyIds::Value, 0.0);
}

void Parameter::setValueAsync (double value)
{
    auto* node = parent.get();

    if (dynamicParameter == nullptr || node == nullptr)
        return;

    if (auto* network = node->getRootNetwork())
    {
        const plyx::Types::PolyHandler::AllVoicesScope allVoices (*network->getRootPolyHandler());
        dynamicParameter->call (value);
    }
    else
        dynamicParameter->call (value);
}

void Parameter::setValueWithUndo (double value)
{
    if (auto* node = parent.get())
        data.setProperty (PropertyIds::Value, value, node->getUndoManager());
}

juce::String Parameter::getId() const { return data[PropertyIds::ID].toString(); }

void Parameter::setDynamicParameter (parameter::dynamic_base::Ptr newTarget)
{
    auto* node = parent.get();
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    {
        // The audio thread may be reading the old target: it leaves under the lock, and is released after it.
        std::optional<vexa::SpinReadWriteLock::ScopedWriteLock> guard;

        if (network != nullptr && node->isInNetwork (true))
            guard.emplace (network->getNetworkLock());

        std::swap (dynamicParameter, newTarget);
    }

    if (dynamicParameter != nullptr)
    {
        dynamicParameter->updateRange (data);

        if (data.hasProperty (PropertyIds::Value))
            setValueAsync ((double) data[PropertyIds::Value]);
    }
}

void Parameter::registerScriptMethods() {}
} // namespace nodalis
