/*
 * Appends bytes to a buffer inside the object, or to a heap block once the text and its terminator
 * need more than 64 bytes. The appending methods go through appendRaw(), which makes room and
 * moves the length on. setSize() may replace the storage, so a pointer from get() or appendRaw()
 * must not be kept across an append.
 */
#include "base/text/StringBuilder.h"

#include <charconv>

namespace vexa
{
StringBuilder& StringBuilder::appendName (std::string_view text)
{
    std::copy (text.begin(), text.end(), appendRaw (text.size()));
    return *this;
}

StringBuilder& StringBuilder::appendNumber (int number)
{
    char digits[12];
    return appendName ({ digits, std::to_chars (std::begin (digits), std::end (digits), number).ptr });
}

char* StringBuilder::appendRaw (size_t count)
{
    // The storage beyond the text is kept zero, so the text is always terminated.
    ensureFreeSpace (count);
    return data() + std::exchange (length, length + count);
}

void StringBuilder::ensureFreeSpace (size_t count)
{
    if (const auto needed = length + count + 1; needed > std::max (inlineStorage.size(), heap.size()))
        setSize (needed, true);
}

void StringBuilder::setSize (size_t capacity, bool keepContent)
{
    // One byte is left for the terminator: setSize (5, true) on ten bytes keeps four.
    const auto kept = keepContent ? std::min (length, std::max<size_t> (capacity, 1) - 1) : 0;

    if (capacity >= inlineStorage.size())
    {
        // Filled before heap is replaced, as get() may still point into it.
        std::vector<char> block (capacity, 0);
        std::copy_n (get(), kept, block.data());
        heap = std::move (block);
    }
    else
    {
        if (! heap.empty())
            std::copy_n (heap.data(), kept, inlineStorage.data());

        std::fill (inlineStorage.begin() + (std::ptrdiff_t) kept, inlineStorage.end(), 0);
        std::vector<char>().swap (heap);
    }

    length = kept;
}
} // namespace vexa
