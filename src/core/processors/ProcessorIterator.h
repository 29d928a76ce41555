#pragma once

#include "core/processors/Processor.h"

#include <vector>

namespace vexa
{
/** The root and every module below it, each before its children. A null root gives none. */
std::vector<juce::WeakReference<Processor>> takeTreeSnapshot (const Processor* root, bool useLock);

/** Hands out the modules of one class from a snapshot of a subtree, passing over those that have been deleted since.

    @code
    for (auto* synth : ProcessorIterator<ModulatorSynth> (root))
        synth->killAllVoices();
    @endcode
*/
template <typename T = Processor>
class ProcessorIterator
{
public:
    /** The iterator lock is held only while the snapshot is taken. */
    explicit ProcessorIterator (const Processor* root, bool useLock = true) : processors (takeTreeSnapshot (root, useLock)) {}

    /** Null at the end. */
    T* getNext()
    {
        while (position < processors.size())
            if (auto* next = dynamic_cast<T*> (processors[position++].get()))
                return next;

        return nullptr;
    }

    struct Cursor
    {
        T* operator*() const noexcept { return current; }
        void operator++() { current = source->getNext(); }
        bool operator!= (const Cursor& other) const noexcept { return current != other.current; }

        ProcessorIterator* source;
        T* current;
    };

    Cursor begin() { return { this, getNext() }; }
    Cursor end() { return { this, nullptr }; }

private:
    std::vector<juce::WeakReference<Processor>> processors;
    size_t position = 0;
};
} // namespace vexa
