#pragma once

#include "base/threads/SpinReadWriteLock.h"
#include "ui/markdown/DocLink.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace vxed
{
/** The completion candidates of the editors of one language. Providers fill a new list, which is sorted and
    published only when its set of texts differs from the published one. A rebuild runs on the collection's own
    thread, which is asked to stop and joined, never killed; or synchronously on the caller's thread.
    Shared by editors and popups through reference-counted pointers. */
class TokenCollection : public juce::Thread, public juce::AsyncUpdater, public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<TokenCollection>;

    /** One candidate. Never changed by the collection once a provider has handed it over. */
    struct Token : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<Token>;
        using List = juce::ReferenceCountedArray<Token>;

        explicit Token (const juce::String& textToUse) : text (textToUse) {}

        /** By default the text test of inputMatchesText and the line range; previousToken is ignored. */
        virtual bool matches (const juce::String& input, const juce::String& previousToken, int lineNumber) const;
        virtual bool equals (const Token* other) const { return other != nullptr && other->text == text; }

        /** The arguments inside getInsertText(input), relative to its start: the text between "(" or "<" and the
            next "," or closing bracket. */
        virtual juce::Array<juce::Range<int>> getArgumentRanges (const juce::String& input) const;
        virtual vexa::DocLink getDocLink() const { return {}; }
        virtual juce::String getInsertText (const juce::String& input) const;

        /** Up to two characters test the start of the text, longer inputs any part; case is ignored. */
        static bool inputMatchesText (const juce::String& input, const juce::String& text);

        juce::String helpText;
        juce::String text;
        juce::Colour colour { 0xffffffff };

        /** Higher first; localPriority marks a word of the edited document. */
        int priority = 0;

        /** Lines on which it is offered, start inclusive; an empty range means every line. */
        juce::Range<int> lineRange;

        static constexpr int localPriority = -100;
    };

    /** A source of tokens; owned by the collection it is added to. */
    struct Provider
    {
        virtual ~Provider();

        /** Called on the rebuilding thread with the collection's write lock held, once per rebuild. */
        virtual void addTokens (Token::List& tokens) = 0;

        /** True stops the running rebuild, whose list is then thrown away. By default when the thread was asked
            to exit. */
        virtual bool shouldAbortRebuild (juce::Thread* rebuildThread) const;

        /** Both do nothing once the collection is gone. */
        void requestRebuild();
        void requestClear();

        juce::WeakReference<TokenCollection> owner;
    };

    /** Told about changes of the published list. The collection keeps only weak references. */
    struct Listener
    {
        virtual ~Listener();

        /** Message thread, or the thread of clearAllTokens(). */
        virtual void tokenListChanged() = 0;

        /** From the rebuilding thread: a background rebuild starts or has ended. */
        virtual void rebuildStateChanged (bool /*isRunning*/) {}

        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** Without a background thread nothing rebuilds by itself: the owner calls rebuildSynchronously(). */
    explicit TokenCollection (bool useBackgroundThread = true);
    ~TokenCollection() override;

    /** Takes ownership. The first provider starts a background rebuild. */
    void addTokenProvider (Provider*);

    void addListener (Listener*);
    void removeListener (Listener*);

    /** Waits while another thread rebuilds. */
    Token::List copyTokens() const;

    /** Never waits: false while a rebuild runs or is due, and after a previous token that starts with a digit. */
    bool hasAnyMatch (const juce::String& input, const juce::String& previousToken, int lineNumber) const;

    void clearAllTokens();

    /** Stops a running background rebuild, waits for it to end and starts a new one. */
    void restartRebuild();

    void rebuildSynchronously();
    bool isUsingBackgroundThread() const noexcept { return useBackgroundThread; }

    /** Lets restartRebuild() start the thread again; on by default. */
    void setRestartEnabled (bool shouldBeEnabled) noexcept { restartEnabled = shouldBeEnabled; }

    /** The rebuild step; on the background thread or the caller's. */
    void rebuildNow();

    /** Ranks by priority, then by text without regard to case; asks the providers whether to stop at every
        comparison and throws AbortException when one says so. */
    struct Sorter
    {
        struct AbortException : public std::exception
        {
        };

        bool operator() (const Token::Ptr& a, const Token::Ptr& b) const;

        const TokenCollection& collection;
    };

private:
    void run() override;
    void handleAsyncUpdate() override;
    void stopAndJoin();
    bool anyProviderAborts() const;
    template <typename Function>
    void callListeners (Function&&);

    static juce::int64 getFingerprint (const Token::List&);

    juce::OwnedArray<Provider> providers;
    juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<Listener>> listeners;
    Token::List tokens;
    juce::int64 fingerprint = 0;
    std::atomic<bool> rebuildRequested { false }, restartPending { false };
    bool restartEnabled = true;
    const bool useBackgroundThread;
    mutable vexa::SpinReadWriteLock tokenLock;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TokenCollection)
    JUCE_DECLARE_NON_COPYABLE (TokenCollection)
};
} // namespace vxed
