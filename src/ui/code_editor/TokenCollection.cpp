/*
 * Gathers completion tokens from the providers, sorts them and publishes the list to readers.
 * rebuildNow() does this under the write lock of tokenLock and swaps the list in when its
 * fingerprint has changed; an async update then tells the listeners on the message thread.
 * restartRebuild() and the first provider run it on the background thread, rebuildSynchronously()
 * on the caller's. Listeners have a lock of their own, listenerLock.
 */
#include "ui/code_editor/TokenCollection.h"

namespace vxed
{
bool TokenCollection::Token::inputMatchesText (const juce::String& input, const juce::String& text)
{
    auto lowerText = text.toLowerCase();
    auto lowerInput = input.toLowerCase();
    // The input "st" finds "String" but not "toString", while "str" finds both; an empty input
    // matches any text.
    return input.length() > 2 ? lowerText.contains (lowerInput) : lowerText.startsWith (lowerInput);
}

bool TokenCollection::Token::matches (const juce::String& input, const juce::String&, int lineNumber) const
{
    if (! inputMatchesText (input, text))
        return false;

    return lineRange.isEmpty() || lineRange.contains (lineNumber);
}

juce::String TokenCollection::Token::getInsertText (const juce::String&) const { return text; }

// In "foo(a, b)" the comma closes the range 4 to 5, and the next starts after the space at 7 and
// ends at 8. Empty brackets give no range.
juce::Array<juce::Range<int>> TokenCollection::Token::getArgumentRanges (const juce::String& input) const
{
    juce::Array<juce::Range<int>> ranges;
    auto insertText = getInsertText (input);
    auto length = insertText.length();
    int start = 0;

    for (int i = 0; i < length; ++i)
    {
        auto c = insertText[i];

        if (c == '(' || c == '<')
            start = i + 1;
        else if ((c == ')' || c == '>') && i > start)
            ranges.add ({ start, i });
        else if (c == ',')
        {
            if (i > start)
                ranges.add ({ start, i });

            start = insertText[i + 1] == ' ' ? i + 2 : i + 1;
        }
    }

    return ranges;
}

//======================================================================================================================

TokenCollection::Provider::~Provider() { owner = nullptr; }

bool TokenCollection::Provider::shouldAbortRebuild (juce::Thread* rebuildThread) const
{
    return rebuildThread != nullptr && rebuildThread->threadShouldExit();
}

void TokenCollection::Provider::requestRebuild()
{
    if (auto* collection = owner.get())
        collection->restartRebuild();
}

void TokenCollection::Provider::requestClear()
{
    if (auto* collection = owner.get())
        collection->clearAllTokens();
}

TokenCollection::Listener::~Listener() { masterReference.clear(); }

//======================================================================================================================

TokenCollection::TokenCollection (bool useThread) : juce::Thread ("Token rebuild"), useBackgroundThread (useThread) {}

TokenCollection::~TokenCollection()
{
    // The join comes first: until run() has ended it uses the providers and may trigger another
    // async update, which an earlier cancel would miss.
    stopAndJoin();
    cancelPendingUpdate();
    masterReference.clear();
    tokens.clear();
    listeners.clear();
    providers.clear();
}

void TokenCollection::stopAndJoin()
{
    // Every comparison of the sort asks whether to stop, so the join is short; a killed thread would keep tokenLock.
    signalThreadShouldExit();
    // Waits without a time limit, so the caller must hold neither tokenLock nor listenerLock:
    // run() needs both before it can end.
    waitForThreadToExit (-1);
}

void TokenCollection::addTokenProvider (Provider* provider)
{
    bool first = false;

    {
        vexa::SpinReadWriteLock::ScopedWriteLock sl (tokenLock);
        providers.add (provider);
        provider->owner = this;
        first = providers.size() == 1;
    }

    // Started after the lock is released, since the rebuild takes it too. A later provider starts
    // nothing here; its tokens come with the next rebuild that gets the lock.
    if (first && useBackgroundThread)
        startThread();
}

void TokenCollection::addListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);

    for (auto& l : listeners)
        if (l.get() == listener)
            return;

    listeners.add (listener);
}

void TokenCollection::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeIf ([listener] (auto& l) { return l.get() == listener || l.get() == nullptr; });
}

template <typename Function>
void TokenCollection::callListeners (Function&& f)
{
    // Held during the calls: a listener that unregisters in its destructor waits until the call has returned.
    const juce::ScopedLock sl (listenerLock);

    // The lock is re-entrant, so a listener may add or remove listeners during its call; an index
    // checked against the current size stays inside the array.
    for (int i = 0; i < listeners.size(); ++i)
        if (auto* l = listeners.getReference (i).get())
            f (*l);
}

TokenCollection::Token::List TokenCollection::copyTokens() const
{
    vexa::SpinReadWriteLock::ScopedReadLock sl (tokenLock);
    return tokens;
}

bool TokenCollection::hasAnyMatch (const juce::String& input, const juce::String& previousToken, int lineNumber) const
{
    if (juce::CharacterFunctions::isDigit (previousToken[0]))
        return false;

    vexa::SpinReadWriteLock::ScopedTryReadLock sl (&tokenLock);

    if (! sl)
        return false;

    // The lock alone is not enough: the thread may have started without holding it yet, or have
    // released it and still be telling the listeners.
    if (rebuildRequested.load() || isThreadRunning())
        return false;

    for (auto* t : tokens)
        if (t->matches (input, previousToken, lineNumber))
            return true;

    return false;
}

void TokenCollection::clearAllTokens()
{
    {
        vexa::SpinReadWriteLock::ScopedWriteLock sl (tokenLock);
        rebuildRequested = false;
        tokens.clear();
        // Zero is the sum of an empty list, so the same texts count as a change at the next
        // rebuild.
        fingerprint = 0;
        cancelPendingUpdate();
    }

    // Called after tokenLock is released, so that a listener can call copyTokens().
    callListeners ([] (Listener& l) { l.tokenListChanged(); });
}

void TokenCollection::restartRebuild()
{
    // restartPending stays set until run() begins; requests in between are dropped, because the
    // rebuild about to start asks the providers anyway.
    if (! restartEnabled || ! useBackgroundThread || restartPending.load())
        return;

    restartPending = true;
    stopAndJoin();
    startThread();
}

void TokenCollection::rebuildSynchronously()
{
    rebuildRequested = true;
    rebuildNow();
}

bool TokenCollection::anyProviderAborts() const
{
    // Null for a synchronous rebuild, which the default shouldAbortRebuild() therefore never
    // stops.
    auto* thread = juce::Thread::getCurrentThread() == this ? const_cast<TokenCollection*> (this) : nullptr;

    for (auto* p : providers)
        if (p->shouldAbortRebuild (thread))
            return true;

    return false;
}

bool TokenCollection::Sorter::operator() (const Token::Ptr& a, const Token::Ptr& b) const
{
    if (collection.anyProviderAborts())
        throw AbortException();

    if (a->priority != b->priority)
        return a->priority > b->priority;

    return a->text.compareIgnoreCase (b->text) < 0;
}

juce::int64 TokenCollection::getFingerprint (const Token::List& list)
{
    juce::int64 sum = 0;

    // A sum does not depend on the order, and it covers the texts alone: a change of priority,
    // colour or help text leaves it equal.
    for (auto* t : list)
        sum += (juce::int32) t->text.hashCode();

    return sum;
}

void TokenCollection::rebuildNow()
{
    if (! rebuildRequested.load())
        return;

    vexa::SpinReadWriteLock::ScopedWriteLock sl (tokenLock);

    std::vector<Token::Ptr> sorted;

    {
        Token::List fresh;

        for (auto* p : providers)
            p->addTokens (fresh);

        sorted.assign (fresh.begin(), fresh.end());
    }

    // A list that was not sorted to the end is thrown away: publishing it would keep its order for good, because
    // the complete list that follows has the same fingerprint.
    bool aborted = anyProviderAborts();

    // Asked before the sort as well, because fewer than two tokens are sorted without a single
    // comparison.
    if (! aborted)
    {
        try
        {
            std::sort (sorted.begin(), sorted.end(), Sorter { *this });
        }
        catch (const Sorter::AbortException&)
        {
            aborted = true;
        }
    }

    if (! aborted)
    {
        Token::List newList;
        newList.ensureStorageAllocated ((int) sorted.size());

        for (auto& t : sorted)
            newList.add (t);

        if (auto newFingerprint = getFingerprint (newList); newFingerprint != fingerprint)
        {
            tokens.swapWith (newList);
            fingerprint = newFingerprint;
            triggerAsyncUpdate();
        }
    }

    // Cleared after an abort too: the published list stays as it was, and nothing is retried until
    // a new request.
    rebuildRequested = false;
}

void TokenCollection::run()
{
    // Cleared before the work starts, so a request that arrives during this rebuild can stop it
    // and start another.
    restartPending = false;
    rebuildRequested = true;
    callListeners ([] (Listener& l) { l.rebuildStateChanged (true); });
    rebuildNow();
    callListeners ([] (Listener& l) { l.rebuildStateChanged (false); });
}

void TokenCollection::handleAsyncUpdate()
{
    callListeners ([] (Listener& l) { l.tokenListChanged(); });
}
} // namespace vxed
