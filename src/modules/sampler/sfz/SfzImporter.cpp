/*
 * Reads the text of an SFZ instrument and builds a sample map from it. Parsing goes line by line
 * and grows a tree of sections, control above global above group above region; root holds the tree
 * and current marks the section that takes the next opcodes. Then the values of the outer sections
 * are handed down to the regions, and one sample is written per region from what it holds by then,
 * so the order of these steps matters. A parsing error is thrown before a sampler is touched.
 */
#include "modules/sampler/sfz/SfzImporter.h"

#include "modules/sampler/ModulatorSampler.h"


#include <cmath>
#include <regex>

namespace vexa
{
namespace
{
enum class ValueKind
{
    Text,
    Path,
    Note,
    Integer,
    LoopMode,
    Number
};

struct OpcodeRow
{
    const char* name;
    ValueKind kind;
    const char* property; // null: read by the import itself
};

// Table order is the order in which a region's values are written.
constexpr OpcodeRow opcodeTable[] = {
    { "sample", ValueKind::Path, "FileName" },
    { "lokey", ValueKind::Note, "LoKey" },
    { "hikey", ValueKind::Note, "HiKey" },
    { "lovel", ValueKind::Integer, "LoVel" },
    { "hivel", ValueKind::Integer, "HiVel" },
    { "offset", ValueKind::Integer, "SampleStart" },
    { "end", ValueKind::Integer, "SampleEnd" },
    { "loop_mode", ValueKind::LoopMode, "LoopEnabled" },
    { "loop_start", ValueKind::Integer, "LoopStart" },
    { "loop_end", ValueKind::Integer, "LoopEnd" },
    { "tune", ValueKind::Integer, "Pitch" },
    { "pitch_keycenter", ValueKind::Note, "Root" },
    { "volume", ValueKind::Integer, "Volume" },
    { "group_volume", ValueKind::Integer, nullptr },
    { "pan", ValueKind::Integer, "Pan" },
    { "group_label", ValueKind::Text, nullptr },
    { "key", ValueKind::Integer, "Root" },
    { "default_path", ValueKind::Path, nullptr },
    { "lorand", ValueKind::Number, nullptr },
    { "hirand", ValueKind::Number, nullptr },
    { "seq_length", ValueKind::Integer, nullptr },
    { "seq_position", ValueKind::Integer, nullptr },
};

const OpcodeRow* findOpcode (const juce::String& name)
{
    for (const auto& row : opcodeTable)
        if (name == row.name)
            return &row;

    return nullptr;
}

juce::var parseValue (ValueKind kind, const juce::String& text)
{
    switch (kind)
    {
        case ValueKind::Text: return text;
        case ValueKind::Path: return text.replaceCharacter ('\\', '/');
        case ValueKind::Note: return SfzImporter::parseNote (text);
        case ValueKind::Integer: return text.getIntValue();
        case ValueKind::LoopMode: return text == "loop_continuous" ? 1 : 0;
        case ValueKind::Number: return text.getDoubleValue();
    }

    return {};
}

juce::String trimLeadingWhitespace (const juce::String& line)
{
    return line.trimCharactersAtStart (" \t\n\v\f\r");
}

// juce's getChildFile() may take a path with a leading slash for an absolute one, which would lead
// out of the instrument's folder.
juce::String withoutLeadingSlash (const juce::String& path) { return path.startsWithChar ('/') ? path.substring (1) : path; }
} // namespace

//==============================================================================
SfzImporter::SfzOpcodeTarget::SfzOpcodeTarget (SfzOpcodeTarget* parentSection) : parent (parentSection)
{
    if (parentSection != nullptr)
        parentSection->children.add (this);
}

// juce's weak references need this to turn null when the section goes.
SfzImporter::SfzOpcodeTarget::~SfzOpcodeTarget() { masterReference.clear(); }

// Fills gaps and leaves values that the target already has, so the section copied first wins.
void SfzImporter::SfzOpcodeTarget::copyOpcodesInto (SfzOpcodeTarget& target) const
{
    for (const auto& opcode : opcodes)
        if (! opcode.value.isVoid() && ! target.opcodes.contains (opcode.name))
            target.opcodes.set (opcode.name, opcode.value);
}

// Depth first and starting with the section itself, since the root may be a control section or the
// global one.
SfzImporter::SfzOpcodeTarget* SfzImporter::SfzOpcodeTarget::findGlobalBelow()
{
    if (dynamic_cast<Global*> (this) != nullptr)
        return this;

    for (auto* child : children)
        if (auto* global = child->findGlobalBelow())
            return global;

    return nullptr;
}

//==============================================================================
SfzImporter::SfzImporter (const juce::File& file, ModulatorSampler* samplerToLoadInto) : sfzFile (file), sampler (samplerToLoadInto) {}

juce::ValueTree SfzImporter::importSfzFile() { return importSfzText (sfzFile.loadFileAsString()); }

juce::ValueTree SfzImporter::importSfzText (const juce::String& text)
{
    // Starting from nothing lets one importer be used again and keeps the line numbers of errors
    // right.
    root = nullptr;
    current = nullptr;
    lineNumber = 0;

    parse (text);
    applyInheritance();
    auto sampleMap = createSampleMap();

    if (sampler != nullptr)
        loadIntoSampler (*sampler, sampleMap);

    return sampleMap;
}

int SfzImporter::parseNote (const juce::String& text)
{
    static const std::regex noteName ("[A-Ga-g]#?-?[0-9]");
    const auto raw = text.toStdString();

    // Names count middle C as C3: "c3" gives 60 and "C#3" 61, while "60" holds no name and is read
    // as a number. A name above the MIDI range, such as "A8", gives -1.
    if (! std::regex_search (raw, noteName))
        return text.getIntValue();

    const auto upper = text.toUpperCase();

    for (int note = 0; note < 128; ++note)
        if (upper.contains (juce::MidiMessage::getMidiNoteName (note, true, true, 3)))
            return note;

    return -1;
}

//==============================================================================
void SfzImporter::parse (const juce::String& text)
{
    const auto lines = juce::StringArray::fromLines (text);

    for (int i = 0; i < lines.size(); ++i)
        parseLine (lines[i], i == lines.size() - 1);

    if (root == nullptr || root->findGlobalBelow() == nullptr)
        throw SfzParsingError (lineNumber, "No global section found");
}

void SfzImporter::addSection (SfzOpcodeTarget::Ptr section)
{
    if (section->getParent() == nullptr)
        root = section;

    current = section.get();
}

void SfzImporter::resolveGroupForRegion()
{
    // The search starts at the current section itself, so it finds a group right after its header;
    // from a region it goes up to the group, which makes the next region a sibling.
    current = current != nullptr ? current->findParentOfKind<Group>() : nullptr;

    if (current == nullptr)
        throw SfzParsingError (lineNumber, "No Group for region");
}

void SfzImporter::parseLine (const juce::String& rawLine, bool isLastLine)
{
    auto line = trimLeadingWhitespace (rawLine);

    if (const auto comment = line.indexOf ("//"); comment >= 0)
        line = line.substring (0, comment);

    // Counted before empty lines are left, so that errors name the line in the file.
    ++lineNumber;

    if (line.isEmpty())
        return;

    if (line.startsWith ("<control>"))
    {
        addSection (new Control (current.get()));
    }
    else if (line.startsWith ("<global>"))
    {
        auto* control = current != nullptr ? current->findParentOfKind<Control>() : nullptr;
        addSection (new Global (control));
    }
    else if (line.startsWith ("<group>"))
    {
        // A file may start with a group, which then gets a global section made for it. After a
        // leading control section there is no such help, and a missing global is an error.
        if (current == nullptr)
            addSection (new Global (nullptr));

        auto* global = current->findParentOfKind<Global>();

        if (global == nullptr)
            throw SfzParsingError (lineNumber, "no valid parent for group");

        if (isLastLine)
            throw SfzParsingError (lineNumber - 1, "Empty Group");

        auto* group = new Group (global);
        // The constructor has already added the new group to the children, so the first one is
        // "Group 1".
        group->name = "Group " + juce::String (global->getChildren().size());
        addSection (group);
    }
    else if (line.startsWith ("<region>"))
    {
        // A file may also start with a region; a global section and a group are then made for it.
        if (current == nullptr)
        {
            addSection (new Global (nullptr));
            auto* group = new Group (current.get());
            group->name = "Group 1";
            addSection (group);
        }

        resolveGroupForRegion();
        addSection (new Region (current.get()));
    }

    // Opcodes may follow the header on its line; a line without a header belongs to the current
    // section as a whole.
    const auto headerEnd = line.indexOfChar ('>');
    const auto body = headerEnd >= 0 ? line.substring (headerEnd + 1) : line;

    juce::StringArray tokens;

    for (const auto& word : juce::StringArray::fromTokens (body, " ", ""))
    {
        if (word.isEmpty())
            continue;

        // A word without an equals sign continues the value before it, which lets file names have
        // spaces: "sample=Grand Piano.wav pan=10" gives two tokens. Runs of spaces shrink to one.
        if (word.containsChar ('='))
            tokens.add (word);
        else if (tokens.isEmpty())
            throw SfzParsingError (lineNumber, "Invalid token!");
        else
            tokens.getReference (tokens.size() - 1) << ' ' << word;
    }

    for (const auto& token : tokens)
        parseOpcode (token);
}

void SfzImporter::parseOpcode (const juce::String& token)
{
    const auto parts = juce::StringArray::fromTokens (token, "=", "");

    if (parts.size() != 2)
        throw SfzParsingError (lineNumber, "No opcode found");

    const auto* row = findOpcode (parts[0]);

    // Opcodes that the table doesn't list are skipped, so a file that uses more of the format can
    // still load.
    if (row == nullptr)
        return;

    if (juce::String (row->name) == "group_label")
    {
        auto* group = dynamic_cast<Group*> (current.get());

        if (group == nullptr)
            throw SfzParsingError (0, "type mismatch");

        group->name = parts[1];
        return;
    }

    if (current == nullptr)
        throw SfzParsingError (lineNumber, "No Region for opcode");

    current->setOpcode (row->name, parseValue (row->kind, parts[1]));
}

//==============================================================================
void SfzImporter::applyInheritance()
{
    auto* global = current != nullptr ? current->findParentOfKind<Global>() : nullptr;

    if (global == nullptr)
        return;

    auto* control = global->findParentOfKind<Control>();

    for (auto* group : global->getChildren())
    {
        for (auto* region : group->getChildren())
        {
            if (dynamic_cast<Region*> (region) == nullptr)
                throw SfzParsingError (0, "type mismatch");

            // The nearest section goes first because copied values don't replace present ones:
            // with volume=-6 in the region, volume=-3 in the group and pan=10 in the global
            // section, the region ends up with volume -6 and pan 10.
            group->copyOpcodesInto (*region);
            global->copyOpcodesInto (*region);

            if (control != nullptr)
                control->copyOpcodesInto (*region);
        }
    }
}

juce::var SfzImporter::getSampleFileName (const SfzOpcodeTarget& region) const
{
    auto directory = region.getOpcode ("default_path").toString().replaceCharacter ('\\', '/');

    // Without a default_path the directory becomes "/", which is why the joined path loses its
    // leading slash again. With default_path=Samples/Piano, sample=C3.wav gives
    // Samples/Piano/C3.wav below the SFZ file's folder.
    if (! directory.endsWithChar ('/'))
        directory << '/';

    const auto sample = withoutLeadingSlash (region.getOpcode ("sample").toString().replaceCharacter ('\\', '/'));
    const auto file = sfzFile.getParentDirectory().getChildFile (withoutLeadingSlash (directory + sample));

    if (sampler != nullptr)
        return sampler->getSampleReferenceText (file);

    return file.getFullPathName();
}

juce::ValueTree SfzImporter::createSampleMap()
{
    juce::ValueTree sampleMap ("samplemap");
    sampleMap.setProperty ("RelativePath", 0, nullptr);
    sampleMap.setProperty ("FileName", sfzFile.getFullPathName(), nullptr);
    sampleMap.setProperty ("SaveMode", 1, nullptr);

    auto* global = root != nullptr ? root->findGlobalBelow() : nullptr;

    if (global == nullptr)
        throw SfzParsingError (0, "No global section found");

    int sampleId = 1, groupIndex = 0, highestGroup = 0;

    for (auto* group : global->getChildren())
    {
        for (auto* region : group->getChildren())
        {
            if (dynamic_cast<Region*> (region) == nullptr)
                throw SfzParsingError (0, "type mismatch");

            juce::ValueTree sample ("sample");
            sample.setProperty ("ID", sampleId++, nullptr);
            sample.setProperty ("LoVel", 0, nullptr);
            sample.setProperty ("HiVel", 127, nullptr);

            for (const auto& row : opcodeTable)
            {
                const auto value = region->getOpcode (row.name);

                if (row.property == nullptr || value.isVoid())
                    continue;

                // The table lists key after lokey, hikey and pitch_keycenter, so it replaces what
                // they wrote.
                if (juce::String (row.name) == "key")
                {
                    for (auto* property : { "Root", "LoKey", "HiKey" })
                        sample.setProperty (property, value, nullptr);
                }
                else if (juce::String (row.name) == "sample")
                {
                    sample.setProperty (row.property, getSampleFileName (*region), nullptr);
                }
                else
                {
                    sample.setProperty (row.property, value, nullptr);
                }
            }

            // Replaces the Volume written from the table: volume=-6 and group_volume=-3 give -9,
            // and a missing one counts as 0.
            sample.setProperty ("Volume", (int) region->getOpcode ("volume") + (int) region->getOpcode ("group_volume"), nullptr);

            const auto lowRandom = (double) region->getOpcode ("lorand");
            const auto highRandom = (double) region->getOpcode ("hirand");
            int roundRobin = 0;

            // A random range is read as one of several equal slices: lorand=0.25 and hirand=0.5
            // give 0.25 / 0.25 = 1 and so group 2. Rounding takes up uneven limits: 0.66 to 1
            // gives 1.94, then 2, and group 3. Without such a range seq_position counts, and 0
            // stands for no round robin.
            if (highRandom > lowRandom)
                roundRobin = (int) std::nearbyint (lowRandom / (highRandom - lowRandom)) + 1;
            else if ((int) region->getOpcode ("seq_length") != 0)
                roundRobin = (int) region->getOpcode ("seq_position");

            highestGroup = std::max (highestGroup, roundRobin);
            // Regions without a round robin take the position of their own section, so those of
            // the second group get 2.
            sample.setProperty ("RRGroup", roundRobin != 0 ? roundRobin : groupIndex + 1, nullptr);
            sampleMap.appendChild (sample, nullptr);
        }

        ++groupIndex;
    }

    // No RRGroup written above exceeds this amount, since they come either from a group's position
    // or from a value that highestGroup has seen.
    sampleMap.setProperty ("RRGroupAmount", std::max ({ 1, global->getChildren().size(), highestGroup }), nullptr);
    return sampleMap;
}
void SfzImporter::loadIntoSampler (ModulatorSampler& sampler, juce::ValueTree sampleMap)
{
    // Copies of a juce::ValueTree share their data, so the map that importSfzText() returns gets
    // this ID as well. The job below works on a deep copy, which later edits of the returned map
    // don't reach.
    sampleMap.setProperty ("ID", "CustomSFZ", nullptr);

    // The voices' buffers change only on the loading thread, while the audio is held back, and after the new map.
    sampler.runOnLoadingThread (
        [map = sampleMap.createCopy()] (ModulatorSampler& target)
        {
            // Loaded as a whole map, so that the pooled one it replaces is let go and can be loaded again.
            target.getSampleMap().loadValueTree (map);
            target.requestPreloadRefresh();
            target.refreshStreamingBuffers (false);
        });
}
} // namespace vexa
