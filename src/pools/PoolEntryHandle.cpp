/*
 * Gives access to a pool entry and tells the pool when a strong handle lets go of it. Access goes
 * through the weak pointer, which both kinds of handle have, while the strong one is there for
 * lifetime alone. Except for getData(), the reads of an entry run in inspect(), which holds the
 * entry's lock against a reload.
 */
#include "pools/PoolEntryHandle.h"

#include "pools/SharedPoolBase.h"

namespace vexa
{
namespace
{
/** A default result if the entry is gone. */
template <typename Entry, typename Function>
auto inspect (const std::weak_ptr<Entry>& weak, Function&& function) -> decltype (function (std::declval<Entry&>()))
{
    // Declared before the guard, so that it goes after it: if this is the last owner, the mutex is
    // unlocked before the entry is destroyed.
    const auto entry = weak.lock();

    if (entry == nullptr)
        return {};

    const std::scoped_lock guard (entry->lock);
    return function (*entry);
}
} // namespace

// The argument is already a copy, or was moved into, so swapping cannot fail. It leaves with the
// old members, and its destructor releases the old entry as usual. Assigning a handle to itself
// works too.
template <typename Data>
PoolEntryHandle<Data>& PoolEntryHandle<Data>::operator= (PoolEntryHandle other) noexcept
{
    weak.swap (other.weak);
    strong.swap (other.strong);
    link.swap (other.link);
    return *this;
}

template <typename Data>
PoolEntryHandle<Data>::~PoolEntryHandle()
{
    if (strong == nullptr)
        return;

    // The reference is copied because the next line may destroy the entry. That line has to come
    // before the call to the pool, or this handle would still count as a holder.
    const auto reference = strong->ref;
    strong.reset();

    // Guards the pool pointer. The guard ends with this body, before the link is destroyed, so the
    // mutex is still there to be unlocked.
    const std::scoped_lock guard (link->lock);

    // Whether or not the reference still names a file: a release skipped for one that does not would leave its element
    // in the pool for good.
    if (link->pool != nullptr)
        link->pool->releaseIfUnused (reference);
}

template <typename Data>
Data* PoolEntryHandle<Data>::getData() const noexcept
{
    // This hold ends with the function. Through a weak handle, the pointer is good only while
    // something else keeps the entry.
    const auto entry = weak.lock();
    return entry != nullptr ? &entry->data : nullptr;
}

template <typename Data>
Data PoolEntryHandle<Data>::copyData() const
{
    return inspect (weak,
                    [] (const Entry& entry)
                    {
                        // A copy of an audio buffer that refers to samples refers to them too.
                        if constexpr (std::is_same_v<Data, juce::AudioBuffer<float>>)
                        {
                            Data copy;
                            copy.makeCopyOf (entry.data);
                            return copy;
                        }
                        else
                        {
                            return entry.data;
                        }
                    });
}

template <typename Data>
std::shared_ptr<const Data> PoolEntryHandle<Data>::shareData() const
{
    return inspect (weak,
                    [] (const Entry& entry) { return entry.shared != nullptr ? entry.shared : std::make_shared<const Data> (entry.data); });
}

template <typename Data>
PoolHelpers::Reference PoolEntryHandle<Data>::getRef() const
{
    return inspect (weak, [] (const Entry& entry) { return entry.ref; });
}

template <typename Data>
juce::var PoolEntryHandle<Data>::getMetadata() const
{
    return inspect (weak,
                    [] (const Entry& entry)
                    {
                        // Each call makes a new object, so setting a property on the result does
                        // not change the entry.
                        const juce::DynamicObject::Ptr object = new juce::DynamicObject();
                        object->getProperties() = entry.metadata;
                        return juce::var (object.get());
                    });
}

template <typename Data>
juce::int64 PoolEntryHandle<Data>::getSizeFigure() const
{
    return inspect (weak, [] (const Entry& entry) { return PoolHelpers::getSizeFigure (entry.data); });
}

template <typename Data>
juce::StringArray PoolEntryHandle<Data>::getTextColumns() const
{
    // Counts strong owners only, weak handles not included, and is merely a snapshot if other
    // threads hold handles. For the size, 48000 samples in two channels are 384000 bytes, shown as
    // "375.0 kB".
    const auto numHolders = (int) weak.use_count();

    if (numHolders == 0)
        return {};

    return { getRef().getReferenceString(), juce::String ((float) getSizeFigure() / 1024.0f, 1) + " kB", juce::String (numHolders) };
}

// The member functions are defined in this source file, so a further type of data needs a line
// here to link, and a getSizeFigure() overload.
template class PoolEntryHandle<juce::AudioBuffer<float>>;
template class PoolEntryHandle<juce::Image>;
template class PoolEntryHandle<juce::ValueTree>;
template class PoolEntryHandle<MidiFileReference>;
template class PoolEntryHandle<TextFileReference>;
} // namespace vexa
