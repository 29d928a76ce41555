#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vexa
{
class ModulatorSampler;

/** Reads an SFZ instrument into a sample map: one "sample" per region, with the properties of the few opcodes it
    understands (sample, key and velocity ranges, offsets, loops, tuning, volume, pan and round-robin groups).
    Everything else in the file is ignored.

    Any thread that may read files.
*/
class SfzImporter
{
public:
    /** Why a file could not be imported, and the line where that was found. */
    struct SfzParsingError
    {
        SfzParsingError (int lineNumber, const juce::String& message) : lineNumber (lineNumber), message (message) {}

        int lineNumber = 0;
        juce::String message;
    };

    /** A section of the file and its opcodes. A section made without a parent becomes the importer's root. */
    class SfzOpcodeTarget : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<SfzOpcodeTarget>;
        using WeakPtr = juce::WeakReference<SfzOpcodeTarget>;

        explicit SfzOpcodeTarget (SfzOpcodeTarget* parent);
        ~SfzOpcodeTarget() override;

        /** The section's own value, void if it has none. */
        juce::var getOpcode (const juce::Identifier& opcode) const { return opcodes[opcode]; }
        void setOpcode (const juce::Identifier& opcode, const juce::var& value) { opcodes.set (opcode, value); }

        /** Copies what this section has and the target lacks. */
        void copyOpcodesInto (SfzOpcodeTarget& target) const;

        SfzOpcodeTarget* getParent() const noexcept { return parent.get(); }
        const juce::ReferenceCountedArray<SfzOpcodeTarget>& getChildren() const noexcept { return children; }

        /** This section or the nearest one above it of the kind; null if there is none. */
        template <typename Kind>
        Kind* findParentOfKind()
        {
            if (auto* self = dynamic_cast<Kind*> (this))
                return self;

            return parent != nullptr ? parent->findParentOfKind<Kind>() : nullptr;
        }

        /** This section if it is a Global, else the first Global below it, depth first. */
        SfzOpcodeTarget* findGlobalBelow();

    private:
        WeakPtr parent;
        juce::ReferenceCountedArray<SfzOpcodeTarget> children;
        juce::NamedValueSet opcodes;

        JUCE_DECLARE_WEAK_REFERENCEABLE (SfzOpcodeTarget)
    };

    struct Control final : SfzOpcodeTarget
    {
        using SfzOpcodeTarget::SfzOpcodeTarget;
    };

    struct Global final : SfzOpcodeTarget
    {
        using SfzOpcodeTarget::SfzOpcodeTarget;
    };

    struct Group final : SfzOpcodeTarget
    {
        using SfzOpcodeTarget::SfzOpcodeTarget;
        juce::String name;
    };

    struct Region final : SfzOpcodeTarget
    {
        using SfzOpcodeTarget::SfzOpcodeTarget;
    };

    /** Without a sampler the samples are named by their full paths below the file's folder; with one, by their pool
        references, and the map is loaded into the sampler under the id "CustomSFZ".
    */
    explicit SfzImporter (const juce::File& sfzFile, ModulatorSampler* sampler = nullptr);

    /** Reads the file and returns its sample map. Throws SfzParsingError. */
    juce::ValueTree importSfzFile();

    /** The same for a text read elsewhere; sample paths are still taken below the file's folder. */
    juce::ValueTree importSfzText (const juce::String& text);

    /** Reads a note opcode: a note name anywhere in the text (C3 is 60), else a number. */
    static int parseNote (const juce::String& text);

    /** Loads an imported map into the sampler under the id "CustomSFZ", on its loading thread. */
    static void loadIntoSampler (ModulatorSampler& sampler, juce::ValueTree sampleMap);

private:
    void parse (const juce::String& text);
    void parseLine (const juce::String& line, bool isLastLine);
    void parseOpcode (const juce::String& token);
    void addSection (SfzOpcodeTarget::Ptr);
    void resolveGroupForRegion();
    void applyInheritance();
    juce::ValueTree createSampleMap();
    juce::var getSampleFileName (const SfzOpcodeTarget& region) const;

    juce::File sfzFile;
    ModulatorSampler* sampler = nullptr;
    SfzOpcodeTarget::Ptr root;
    SfzOpcodeTarget::WeakPtr current;
    int lineNumber = 0;
};
} // namespace vexa
