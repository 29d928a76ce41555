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
    // The text only grows, and its storage starts as zeros, so it is always terminated.
    ensureFreeSpace (count);
    return (heap.empty() ? inlineStorage.data() : heap.data()) + std::exchange (length, length + count);
}

void StringBuilder::ensureFreeSpace (size_t count)
{
    const auto needed = length + count + 1;

    if (needed <= std::max (inlineStorage.size(), heap.size()))
        return;

    if (heap.empty())
        heap.assign (inlineStorage.begin(), inlineStorage.end());

    heap.resize (needed);
}
} // namespace vexa
