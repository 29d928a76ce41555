#pragma once

#include "base/async/UpdateDispatcher.h"

#include <juce_data_structures/juce_data_structures.h>

#include <mutex>
#include <vector>

namespace vexa
{
/** Hears on the message thread of the property changes in and below a tree: each once, in the order they first came. */
class AsyncValueTreePropertyListener : public juce::ValueTree::Listener, private UpdateDispatcher::Listener
{
public:
    AsyncValueTreePropertyListener (const juce::ValueTree&, UpdateDispatcher*);
    ~AsyncValueTreePropertyListener() override;

    /** What this changes in the tree is delivered in the same pass. */
    virtual void asyncValueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) = 0;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

private:
    using Change = std::pair<juce::ValueTree, juce::Identifier>;

    void handleDispatchedUpdate() final;

    juce::ValueTree state;
    std::mutex lock;
    std::vector<Change> pendingChanges; // room for 1024 is made at once; those before the next one are delivered
    size_t nextChange = 0;
};
} // namespace vexa
