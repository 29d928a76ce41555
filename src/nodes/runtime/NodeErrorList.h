#pragma once

#include "base/async/LambdaBroadcaster.h"
#include "nodes/runtime/Error.h"
#include "nodes/runtime/NodeContext.h"

namespace nodalis
{
/** The errors of one network, at most one for each node. One thread at a time, but any may ask for the count. */
class NodeErrorList
{
public:
    using NodeRef = juce::WeakReference<NodeContext>;

    /** A message takes the place of the error's own text. Only a node's first error is broadcast. */
    void recordError (NodeContext&, Error, const juce::String& message = {});

    /** Removes a node's error of that code, or with null every node's. Errors of deleted nodes always go.

        ErrorCode::AllClearable spares the errors of connections, since preparing again does not cure those.
    */
    void clearErrors (const NodeContext*, ErrorCode = ErrorCode::AllClearable);

    /** The node's id and its error's text; for null, those of the first entry. Empty if there is none. */
    juce::String getErrorMessage (const NodeContext* = nullptr) const;

    int getNumErrors() const noexcept { return numErrors; }

    /** The node's error, or an OK one. */
    Error getError (const NodeContext&) const;

    /** Sends a new entry, and after a removal the last one that is left. Asynchronous. */
    vexa::LambdaBroadcaster<NodeRef, Error>& getBroadcaster() noexcept { return broadcaster; }

private:
    struct Entry
    {
        NodeRef node;
        Error error;
        juce::String message; // each entry its own: one for the list showed a node's text on another's error, and any clear erased it
    };

    void announceLastEntry();

    std::vector<Entry> entries;
    std::atomic<int> numErrors { 0 };
    vexa::LambdaBroadcaster<NodeRef, Error> broadcaster;
};
} // namespace nodalis
