/*
 * Has the registered listeners compile a Faust file and tells them the outcome. compileFile stores
 * the path and passes a job to SafeFunctionCall; the job asks the listeners in turn, keeps the
 * first error message and, if wanted, reports file and message back to them asynchronously.
 * textLock guards the path and the message, which are written and read at different stages of
 * this.
 */
#include "nodes/graph/network/FaustManager.h"

#include "base/async/SafeAsyncCall.h"
#include "core/controller/MainController.h"
#include "core/controller/SampleManager.h"
#include "core/processors/Processor.h"

namespace nodalis
{
using ReadLock = vexa::SpinReadWriteLock::ScopedReadLock;
using WriteLock = vexa::SpinReadWriteLock::ScopedWriteLock;

void DspNetwork::FaustManager::addFaustListener (FaustListener* listener)
{
    const WriteLock guard (listenerLock);
    // A listener added twice is still listed once, so it compiles a file only once per job.
    listeners.addIfNotAlreadyThere (listener);
}

void DspNetwork::FaustManager::removeFaustListener (FaustListener* listener)
{
    const WriteLock guard (listenerLock);
    listeners.removeAllInstancesOf (listener);
}

// An empty text means that no listener reported an error in the last compilation, or that none has
// finished yet.
juce::String DspNetwork::FaustManager::getLastCompileMessage() const
{
    const std::scoped_lock guard (textLock);
    return lastCompileMessage;
}

juce::String DspNetwork::FaustManager::getDisplayName (const juce::String& path)
{
    const auto name = path.fromLastOccurrenceOf ("\\", false, false);
    const auto dot = name.lastIndexOfChar ('.');
    // Only the last extension goes: "synth.v2.dsp" becomes "synth.v2". A name whose only dot is
    // the first character, such as ".dsp", is kept whole.
    return dot > 0 ? name.substring (0, dot) : name;
}

vexa::SafeFunctionCall::Status DspNetwork::FaustManager::compileFile (const juce::String& path, bool notify)
{
    {
        const std::scoped_lock guard (textLock);
        // Stored before the job is made, as the job reads the path when it runs. If a second call
        // comes before the first job starts, both jobs compile the later file.
        currentFile = path;
    }

    const vexa::SafeFunctionCall job (
        processor.get(),
        [weakThis = juce::WeakReference<FaustManager> (this), notify] (vexa::Processor* p)
        {
            // The manager may be gone by the time the job runs, which the weak reference shows.
            // Nothing is compiled then.
            auto* manager = weakThis.get();

            if (manager == nullptr)
                return vexa::SafeFunctionCall::Status::noProcessor;

            const auto file = [manager]
            {
                const std::scoped_lock guard (manager->textLock);
                return manager->currentFile;
            }();

            p->getMainController()->getSampleManager().setPreloadMessage ("Compile Faust file " + getDisplayName (file));

            // Compiling works on a copy, so listenerLock is held only while copying, and listeners
            // can be added or removed during a long compilation. An entry whose listener has been
            // deleted is null and is skipped.
            juce::Array<juce::WeakReference<FaustListener>> alive;

            {
                const ReadLock guard (manager->listenerLock);
                alive = manager->listeners;
            }

            // A compilation that every listener accepts clears the error of the one before, which would else be reported
            // after the success.
            juce::String message;

            for (auto& listener : alive)
                if (listener != nullptr)
                    if (message = listener->compileFaustCode (file); message.isNotEmpty())
                        break;

            {
                const std::scoped_lock guard (manager->textLock);
                manager->lastCompileMessage = message;
            }

            if (notify)
                vexa::SafeAsyncCall::callAsync (*manager,
                                                [] (FaustManager& m)
                                                {
                                                    // Both texts are copied under one lock, which is
                                                    // released before the listeners are called, so a
                                                    // listener can ask for getLastCompileMessage in its
                                                    // callback.
                                                    const auto [file, text] = [&m]
                                                    {
                                                        const std::scoped_lock guard (m.textLock);
                                                        return std::pair { m.currentFile, m.lastCompileMessage };
                                                    }();

                                                    for (auto& l : m.listeners)
                                                        if (l != nullptr)
                                                            l->faustCodeCompiled (file, text);
                                                });

            // This says that the job ran, not that the code compiled. A compile error also ends
            // here and shows only in the message.
            return vexa::SafeFunctionCall::Status::OK;
        });

    return job.call();
}
} // namespace nodalis
