/*
 * Keeps the entries in the order in which their nodes first failed, and looks them up by node
 * through weak references. Adding or removing entries updates the atomic count and broadcasts the
 * entry at the end; replacing one does neither, as the count stays the same.
 */
#include "nodes/runtime/NodeErrorList.h"

namespace nodalis
{
void NodeErrorList::recordError (NodeContext& node, Error error, const juce::String& message)
{
    const Entry entry { &node, error, message };

    // The new error takes over the old one's place in the list, so a node that fails at every
    // prepare does not send a message each time.
    if (const auto old = std::find_if (entries.begin(), entries.end(), [&] (const Entry& e) { return e.node.get() == &node; });
        old != entries.end())
    {
        *old = entry;
        return;
    }

    entries.push_back (entry);
    announceLastEntry();
}

void NodeErrorList::clearErrors (const NodeContext* node, ErrorCode code)
{
    const auto matches = [code] (ErrorCode other)
    {
        // These two go only when their own code is asked for.
        const auto isClearable = other != ErrorCode::ConnectionTypeMismatch && other != ErrorCode::SoftBypassRequired;
        return other == code || (code == ErrorCode::AllClearable && isClearable);
    };

    // A deleted node's reference reads null, so its entry goes whatever node and code were asked
    // for.
    const auto shouldGo = [&] (const Entry& e)
    { return e.node.get() == nullptr || ((node == nullptr || e.node.get() == node) && matches (e.error.code)); };

    if (std::erase_if (entries, shouldGo) > 0)
        announceLastEntry();
}

juce::String NodeErrorList::getErrorMessage (const NodeContext* node) const
{
    const auto entry =
        std::find_if (entries.begin(), entries.end(), [&] (const Entry& e) { return node == nullptr || e.node.get() == node; });

    if (entry == entries.end() || entry->node.get() == nullptr || entry->error.isOk())
        return {};

    // The node's id is read live, which is why an entry whose node has gone was turned away above.
    return entry->node->getId() + " - " + (entry->message.isNotEmpty() ? entry->message : entry->error.toString());
}

Error NodeErrorList::getError (const NodeContext& node) const
{
    const auto entry = std::find_if (entries.begin(), entries.end(), [&] (const Entry& e) { return e.node.get() == &node; });
    return entry != entries.end() ? entry->error : Error {};
}

void NodeErrorList::announceLastEntry()
{
    numErrors = (int) entries.size();

    // An empty list sends a null node with an OK error.
    const auto last = entries.empty() ? Entry {} : entries.back();
    broadcaster.sendMessage (juce::sendNotificationAsync, last.node, last.error);
}
} // namespace nodalis
