#pragma once

#include <algorithm>
#include <array>

namespace vexa
{
/** Up to Capacity elements, stored inline for the audio thread. Removing one moves the last into its place.

    With OverwritesLastSlot the count stops one below the capacity: a full stack keeps writing into its last slot, whose
    element is never counted. */
template <typename ElementType, int Capacity, bool OverwritesLastSlot = false>
class UnorderedStack
{
public:
    /** False if the stack is full, and the element is not counted. */
    bool insert (const ElementType& element)
    {
        if constexpr (OverwritesLastSlot)
        {
            slots[(size_t) count] = element;

            if (count == Capacity - 1)
                return false;

            ++count;
            return true;
        }

        if (count == Capacity)
            return false;

        slots[(size_t) count++] = element;
        return true;
    }

    /** False if the stack is full or holds an equal element. */
    bool insertIfAbsent (const ElementType& element) { return ! contains (element) && insert (element); }

    bool removeElement (int index)
    {
        if (index < 0 || index >= count)
            return false;

        std::swap (slots[(size_t) index], slots[(size_t) --count]);
        slots[(size_t) count] = {};
        return true;
    }

    /** Removes every equal element. False if there was none. */
    bool remove (ElementType element)
    {
        const auto before = count;

        for (int i = count; --i >= 0;)
            if (slots[(size_t) i] == element)
                removeElement (i);

        return count != before;
    }

    void clear()
    {
        std::fill (begin(), end(), ElementType {});
        count = 0;
    }

    bool contains (const ElementType& element) const { return std::find (begin(), end(), element) != end(); }
    int size() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }

    ElementType& operator[] (int index) noexcept { return slots[(size_t) index]; }
    const ElementType& operator[] (int index) const noexcept { return slots[(size_t) index]; }
    ElementType* begin() noexcept { return slots.data(); }
    ElementType* end() noexcept { return slots.data() + count; }
    const ElementType* begin() const noexcept { return slots.data(); }
    const ElementType* end() const noexcept { return slots.data() + count; }

private:
    std::array<ElementType, (size_t) Capacity> slots {};
    int count = 0;
};
} // namespace vexa
