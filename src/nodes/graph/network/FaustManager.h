#pragma once

#include "base/threads/SpinReadWriteLock.h"
#include "core/controller/SafeFunctionCall.h"
#include "nodes/graph/network/DspNetwork.h"

namespace nodalis
{
/** Hands a Faust file to the nodes that run Faust code, keeps the first error one reports, and then tells them all. The
    compiler itself is the listeners' business.
*/
class DspNetwork::FaustManager
{
public:
    /** A node that hosts Faust code. */
    class FaustListener
    {
    public:
        virtual ~FaustListener() = default;

        /** Empty for success, else the error. Any thread. */
        virtual juce::String compileFaustCode (const juce::String& path) = 0;

        /** Message thread. */
        virtual void faustCodeCompiled (const juce::String& path, const juce::String& message) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (FaustListener)
    };

    explicit FaustManager (vexa::Processor& owner) : processor (&owner) {}
    virtual ~FaustManager() { masterReference.clear(); }

    void addFaustListener (FaustListener*);
    void removeFaustListener (FaustListener*);

    /** Compiles the file through every listener, on the calling thread, and with notify tells them afterwards. */
    vexa::SafeFunctionCall::Status compileFile (const juce::String& path, bool notify = true);

    /** Empty after a compilation that every listener accepted. */
    juce::String getLastCompileMessage() const;

    /** "lowpass" of ...\lowpass.dsp. */
    static juce::String getDisplayName (const juce::String& path);

private:
    vexa::SpinReadWriteLock listenerLock;
    mutable std::mutex textLock;
    juce::String lastCompileMessage, currentFile;
    juce::WeakReference<vexa::Processor> processor;
    juce::Array<juce::WeakReference<FaustListener>> listeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FaustManager)
};
} // namespace nodalis
