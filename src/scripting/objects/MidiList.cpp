/*
 * Keeps a fixed-size list of integers for scripts, in which -1 marks an unset entry, together with
 * a running count of the entries that are set. Single writes, range writes and script assignments
 * go through one setter that keeps the count in step, while a whole fill and a restore work it out
 * anew. The searches answer without a scan when the list is empty. For storage, the entries become
 * four bytes each and then Base64 text, and restoring runs the same two stages backwards.
 */
#include "scripting/objects/MidiList.h"

#include "scripting/language/debug/DebugEntries.h"

#include <algorithm>

namespace vexa::ScriptingObjects
{
namespace
{
constexpr auto alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of the alphabet string, so 'a' gives 26. The padding sign gives -1 like any other
// foreign character, which is why the decoder tests for it first.
int alphabetIndex (juce::juce_wchar c) noexcept
{
    if (c >= 'A' && c <= 'Z')
        return (int) (c - 'A');
    if (c >= 'a' && c <= 'z')
        return (int) (c - 'a') + 26;
    if (c >= '0' && c <= '9')
        return (int) (c - '0') + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// The shifts put the lowest byte first whatever the host's byte order, so the text is portable:
// 258 becomes 2, 1, 0, 0.
template <size_t numValues>
std::array<juce::uint8, numValues * 4> toBytes (const std::array<juce::int32, numValues>& values)
{
    std::array<juce::uint8, numValues * 4> bytes;

    for (size_t i = 0; i < numValues; ++i)
        for (size_t b = 0; b < 4; ++b)
            bytes[i * 4 + b] = (juce::uint8) ((juce::uint32) values[i] >> (8 * b));

    return bytes;
}
} // namespace

MidiList::MidiList (ScriptHost* owner) : ConstScriptingObject (owner)
{
    using List = MidiList;

    addMethod<&List::fill> ("fill");
    addMethod<&List::clear> ("clear");
    addMethod<&List::getValue> ("getValue");
    addMethod<&List::getValueAmount> ("getValueAmount");
    addMethod<&List::getIndex> ("getIndex");
    addMethod<&List::isEmpty> ("isEmpty");
    addMethod<&List::setRange> ("setRange");
    addMethod<&List::getNumSetValues> ("getNumSetValues");
    addMethod<&List::setValue> ("setValue");
    addMethod<&List::restoreFromBase64String> ("restoreFromBase64String");
    addMethod<&List::getBase64String> ("getBase64String");

    clear();
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> MidiList::getChildElement (int index) { return createIndexedEntry (*this, index); }

// An index outside the list is ignored by the setter.
void MidiList::assign (int index, const juce::var& value) { setValue (index, ApiHelpers::toSafeInt (value)); }

void MidiList::fill (int value) noexcept
{
    values.fill (value);
    numSetValues = value == -1 ? 0 : numEntries;
}

int MidiList::getValue (int index) const noexcept { return juce::isPositiveAndBelow (index, numEntries) ? values[(size_t) index] : -1; }

void MidiList::setValue (int index, int value) noexcept
{
    if (! juce::isPositiveAndBelow (index, numEntries))
        return;

    auto& entry = values[(size_t) index];

    // Only a change between set and unset moves the count: 5 over -1 adds one, 7 over 5 leaves it,
    // -1 over 7 takes one away.
    if (entry == -1 && value != -1)
        ++numSetValues;
    else if (entry != -1 && value == -1)
        --numSetValues;

    entry = value;
}

int MidiList::getValueAmount (int value) const noexcept
{
    if (isEmpty())
        return value == -1 ? numEntries : 0;

    return (int) std::count (values.begin(), values.end(), value);
}

int MidiList::getIndex (int value) const noexcept
{
    // An empty list answers -1 even when -1 itself is sought; otherwise the lowest matching index
    // wins.
    if (isEmpty())
        return -1;

    const auto found = std::find (values.begin(), values.end(), value);
    return found != values.end() ? (int) (found - values.begin()) : -1;
}

void MidiList::setRange (int startIndex, int numToFill, int value) noexcept
{
    // A run ends before the last entry: one from 0 sets at most 127, and one from 127 sets none. Scripts are written
    // against that reach.
    const auto start = std::clamp (startIndex, 0, numEntries - 1);
    const auto count = std::min (numToFill, numEntries - 1 - start);

    for (int i = start; i < start + count; ++i)
        setValue (i, value);
}

juce::String MidiList::getBase64String() const
{
    const auto bytes = toBytes (values);

    juce::String text;
    text.preallocateBytes (700);

    // Three bytes make four characters: an entry of 1 starts with bytes 1, 0, 0 and gives AQAA.
    // The 512 bytes of 128 entries leave two for the last group, which therefore ends in one
    // padding sign, 684 characters in all.
    for (size_t i = 0; i < bytes.size(); i += 3)
    {
        const auto remaining = bytes.size() - i;
        const auto b0 = bytes[i], b1 = remaining > 1 ? bytes[i + 1] : (juce::uint8) 0, b2 = remaining > 2 ? bytes[i + 2] : (juce::uint8) 0;

        text << alphabet[b0 >> 2] << alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        text << (remaining > 1 ? alphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=');
        text << (remaining > 2 ? alphabet[b2 & 63] : '=');
    }

    return text;
}

void MidiList::restoreFromBase64String (const juce::String& text)
{
    // Decoding overwrites the present contents, so text that ends early leaves the remaining bytes
    // as they were.
    auto bytes = toBytes (values);

    size_t written = 0;
    auto characters = text.getCharPointer();

    while (written < bytes.size())
    {
        juce::juce_wchar group[4];
        int length = 0;

        while (length < 4 && ! characters.isEmpty())
            group[length++] = characters.getAndAdvance();

        // An incomplete last group is dropped whole.
        if (length < 4)
            break;

        const int a = alphabetIndex (group[0]), b = alphabetIndex (group[1]);
        const bool thirdIsPad = group[2] == '=', fourthIsPad = group[3] == '=';
        const int c = thirdIsPad ? 0 : alphabetIndex (group[2]), d = fourthIsPad ? 0 : alphabetIndex (group[3]);

        // Padding ends the group's output early; a character outside the alphabet ends the decoding.
        if (a < 0 || b < 0 || c < 0 || (d < 0 && ! thirdIsPad))
            break;

        const juce::uint8 decoded[3] = { (juce::uint8) ((a << 2) | (b >> 4)), (juce::uint8) (((b & 15) << 4) | (c >> 2)),
                                         (juce::uint8) (((c & 3) << 6) | d) };
        // With the third character padded, the fourth may be invalid, but only the first byte is
        // used then.
        const int numDecoded = thirdIsPad ? 1 : fourthIsPad ? 2 : 3;

        // The size check matters in the last group, where 510 bytes are already written and a
        // third decoded byte would land past the end.
        for (int i = 0; i < numDecoded && written < bytes.size(); ++i)
            bytes[written++] = decoded[i];
    }

    // Entries are written directly below, bypassing the setter, so the count starts again from
    // zero.
    numSetValues = 0;

    for (size_t i = 0; i < values.size(); ++i)
    {
        juce::uint32 word = 0;

        for (size_t b = 0; b < 4; ++b)
            word |= (juce::uint32) bytes[i * 4 + b] << (8 * b);

        values[i] = (juce::int32) word;
        numSetValues += values[i] != -1 ? 1 : 0;
    }
}
} // namespace vexa::ScriptingObjects
