#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

namespace vexa
{
/** Puts a text together. Up to 63 bytes it does not allocate, so the audio thread may use it. */
class StringBuilder
{
public:
    StringBuilder& appendName (std::string_view);
    StringBuilder& appendText (const char* text) { return appendName (text); }
    StringBuilder& appendText (const juce::String& text) { return appendName (text.toRawUTF8()); }
    StringBuilder& appendNumber (int);

    /** Grows the text by that many bytes, and returns them for the caller to fill. */
    char* appendRaw (size_t count);
    void ensureFreeSpace (size_t count);

    /** From 64 bytes up the text is held on the heap, in a block of just that size; below that, in the builder itself. A text
        that is kept and does not fit is cut short.
    */
    void setSize (size_t capacity, bool keepContent);

    size_t getLength() const noexcept { return length; }
    const char* get() const noexcept { return heap.empty() ? inlineStorage.data() : heap.data(); }
    juce::String toString() const { return juce::String::fromUTF8 (get(), (int) length); }

private:
    char* data() noexcept { return heap.empty() ? inlineStorage.data() : heap.data(); }

    std::array<char, 64> inlineStorage {};
    std::vector<char> heap;
    size_t length = 0;
};
} // namespace vexa
