#pragma once

#include "scripting/language/objects/ObjectInterfaces.h"
#include "scripting/language/objects/ScriptingObject.h"

#include <array>

namespace vexa::ScriptingObjects
{
/** 128 whole numbers, indexed like note or controller numbers, where -1 is an empty entry. A script's lookup table that
    also counts its used entries. Meant for one script thread: it takes no lock, and nothing but the two text methods
    allocates.
*/
class MidiList final : public ConstScriptingObject, public AssignableObject
{
public:
    static constexpr int numEntries = 128;

    explicit MidiList (ScriptHost*);

    juce::Identifier getObjectName() const override { return "MidiList"; }
    int getChildCount() const override { return numEntries; }
    juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override;

    void assign (int index, const juce::var& value) override;
    juce::var getAssignedValue (int index) const override { return getValue (index); }

    void fill (int value) noexcept;
    void clear() noexcept { fill (-1); }

    /** -1 for an index outside the list. */
    int getValue (int index) const noexcept;
    void setValue (int index, int value) noexcept;

    /** An empty list answers these without looking: 128 entries of -1, and no index. */
    int getValueAmount (int value) const noexcept;
    int getIndex (int value) const noexcept;

    /** Sets at most as many entries as lie between the start and the end of the list. */
    void setRange (int startIndex, int numToFill, int value) noexcept;

    bool isEmpty() const noexcept { return numSetValues == 0; }
    int getNumSetValues() const noexcept { return numSetValues; }

    /** The 512 bytes of the entries, little-endian, in RFC 4648 Base64: 684 characters. Other script texts use JUCE's own
        base-64; stored lists depend on this one.
    */
    juce::String getBase64String() const;

    /** Decodes as far as the text is Base64, into the entries from the first on; those it does not reach keep their values. */
    void restoreFromBase64String (const juce::String&);

private:
    std::array<juce::int32, numEntries> values;
    int numSetValues = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiList)
};
} // namespace vexa::ScriptingObjects
