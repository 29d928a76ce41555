#pragma once

#include <memory>

namespace vexa::script
{
/** Room for some elements on the stack, of which only those that are added are built and destroyed. */
template <typename Element, size_t capacity>
class StackArray
{
public:
    StackArray() noexcept {}
    ~StackArray() { std::destroy_n (elements, numElements); }

    StackArray (const StackArray&) = delete;
    StackArray& operator= (const StackArray&) = delete;

    /** Builds the next element in place. There must be room for it. */
    template <typename Function>
    void addResultOf (Function&& function)
    {
        new (elements + numElements) Element (function());
        ++numElements;
    }

    Element* data() noexcept { return elements; }
    size_t size() const noexcept { return numElements; }

private:
    size_t numElements = 0;

    union
    {
        Element elements[capacity];
    };
};
} // namespace vexa::script
