/*
 * Passes once over a script's tokens, without building a syntax tree, and enters what it declares
 * into the root data. preparse() runs a Preparser over one text; at an include, findIncludedFile()
 * supplies the file's record and preparse() runs again on its text, so nested files are nested
 * calls that share the same data. removeUnusedNamespaces() stands apart and works on the text
 * alone.
 */
#include "base/platform/DeviceSimulator.h"
#include "scripting/language/parser/ScriptParser.h"

namespace vexa::script
{
namespace
{
using IncludedFile = VexaSpecialData::IncludedFile;

// No value means that the file can't be used; an empty string is a valid, empty script.
std::optional<juce::String> readScriptFile (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > (juce::int64) maxScriptTextBytes)
        return {};

    // A device or a pipe has no size, and must not be opened.
    if (file.getSize() == 0)
        return juce::String();

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return {};

    return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
}

IncludedFile* findRecord (VexaSpecialData& data, const juce::String& name)
{
    // A name that is no absolute path gives an empty File. It must not be compared, as records
    // filled by the host have an empty File too and would match.
    const auto file = juce::File::isAbsolutePath (name) ? juce::File (name) : juce::File();

    for (auto& record : data.includedFiles)
        if (record.referenceName == name || (file != juce::File() && record.file == file))
            return &record;

    return nullptr;
}

juce::String toReferenceName (const juce::String& nameAsWritten)
{
    return nameAsWritten.removeCharacters ("\"'").replace ("{DEVICE}", DeviceSimulator::getDeviceTypeName());
}

class Preparser : private ScriptTokeniser
{
public:
    Preparser (const Execution& entry, const juce::String& program, const juce::String& externalFile)
        : ScriptTokeniser (program, externalFile), execution (entry), data (*entry.root.data)
    {
    }

    void run()
    {
        execution.checkStack (location);

        // The last branch passes the token before it tests. In "namespace A { inline function f()
        // { } }" the depth goes 1, 2, 1, 0, and only the last brace makes the root the current
        // space again.
        while (! isAt ("$eof"))
        {
            if (isAt ("namespace"))
                declareNamespace();
            else if (isAt ("extern"))
                skipExternBlock();
            else if (acceptIf ("include"))
                scanInclude();
            else if (acceptIf ("inline"))
                declareInlineFunction();
            else if (acceptIf ("reg"))
                declareRegister();
            else if (acceptIf ("const"))
                declareConstant();
            else if (passToken(); depth == 0 && hasClosedBrace)
                space = &data;
        }

        if (space != &data)
            location.raise ("Parsing error (open namespace)");
    }

private:
    DebugableObjectBase::Location getPlace() const { return { location.externalFile, location.characterIndex }; }

    void passToken()
    {
        hasClosedBrace = isAt ("}");

        // The current token is a brace, so this raises "Found '}' when expecting eof".
        if (hasClosedBrace && depth == 0)
            expect ("$eof");

        depth += isAt ("{") ? 1 : hasClosedBrace ? -1 : 0;
        advance();
    }

    void skipExternBlock()
    {
        // Stops at the closing brace without passing it, so that run() does so and the depth
        // returns to 0.
        while (! isAt ("$eof") && ! (isAt ("}") && depth == 1))
            passToken();
    }

    void declareNamespace()
    {
        if (space != &data)
            location.raise ("Nesting of namespaces is not allowed");

        // The name's position is kept so that a duplicate is reported there. The opening brace is
        // left to run(), which has to count it.
        advance();
        const auto start = location;
        const auto place = getPlace();
        const auto name = readIdentifier();

        if (data.getNamespace (name) != nullptr)
            start.raise ("Duplicate namespace " + name.toString());

        space = data.namespaces.emplace_back (new JavascriptNamespace (name, place)).get();
    }

    void scanInclude()
    {
        expect ("(");

        // In both cases run() passes the rest as ordinary tokens. A file that includes itself
        // finds its own record here, which ends the recursion.
        if (! isAt ("$literal") || findRecord (data, toReferenceName (currentValue.toString())) != nullptr)
            return;

        auto& included = findIncludedFile (execution.root, currentValue.toString(), location);

        try
        {
            // The nested Preparser starts in the root space, even if the include stands in a
            // namespace. The record must stay in place while further includes add others.
            preparse (execution, included.text, included.referenceName);
        }
        catch (const Error& error)
        {
            included.result = juce::Result::fail (error.message);
            throw;
        }
    }

    void declareInlineFunction()
    {
        const auto place = getPlace();
        expect ("function");
        skipTypeAnnotation();

        const auto name = readIdentifier();
        juce::Array<juce::Identifier> parameters;

        // The count is checked before a name is read, so exactly maxSlots parameters still pass.
        for (expect ("("); ! acceptIf (")");)
        {
            if (parameters.size() == InlineFunction::maxSlots)
                location.raise ("Too many parameters");

            parameters.add (readIdentifier());
            skipTypeAnnotation();

            if (! isAt (")"))
                expect (",");
        }

        space->addInlineFunction (new InlineFunction (name, parameters, place));
    }

    void declareRegister()
    {
        skipTypeAnnotation();

        const auto start = location;
        const auto place = getPlace();
        // Taken before the name is read, since a block comment behind the name would replace it.
        const auto comment = takeDocumentation();
        const auto name = readIdentifier();
        auto* declared = space->findRegister (name) == nullptr ? space->addRegister (name, place) : nullptr;

        if (declared == nullptr)
            start.raise (space->id.toString() + "." + name.toString() + ": error at definition");

        declared->comment = comment;
    }

    void declareConstant()
    {
        acceptIf ("var");

        if (space == &data && depth > 0)
            location.raise ("const var declaration must be on global level");

        if (! isAt ("$identifier"))
            location.raise ("Expected identifier for const var declaration");

        if (space->findConstant (currentValue.toString()) != nullptr)
            location.raise ("Duplicate const var declaration.");

        space->addConstant (currentValue.toString(), getPlace()).value = Value (juce::String ("undeclared"));
    }

    const Execution& execution;
    VexaSpecialData& data;
    JavascriptNamespace* space = &data;
    int depth = 0;
    bool hasClosedBrace = false;
};

bool mentions (const juce::String& text, const juce::String& name)
{
    // Comparing tokens keeps names in comments, in strings and inside longer words from counting.
    for (ScriptTokeniser tokens (text, {}); ! tokens.isAt ("$eof"); tokens.advance())
        if (tokens.isAt ("$identifier") && tokens.currentValue.toString() == name)
            return true;

    return false;
}
} // namespace

void preparse (const Execution& execution, const juce::String& program, const juce::String& externalFile)
{
    Preparser (execution, program, externalFile).run();
}

IncludedFile& findIncludedFile (RootObject& root, const juce::String& nameAsWritten, const SourceLocation& location)
{
    IncludedFile record;
    record.referenceName = toReferenceName (nameAsWritten);

    if (auto* known = findRecord (*root.data, record.referenceName))
        return *known;

    std::optional<juce::String> text;

    if (juce::File::isAbsolutePath (record.referenceName))
        text = readScriptFile (record.file = juce::File (record.referenceName));
    else if (root.host != nullptr)
        text = root.host->findExternalScript (record.referenceName);

    // No record has been added yet, so a missing file is looked for again next time.
    if (! text.has_value())
        location.raise ("The included file " + record.referenceName + " can't be found.");

    record.text = *text;
    return root.data->includedFiles.emplace_back (std::move (record));
}

juce::String removeUnusedNamespaces (const juce::String& program, int& numRemoved)
{
    struct Block
    {
        juce::String name;
        // Byte offsets into the UTF-8 text, which fit a std::string but not the character
        // positions of a juce::String.
        size_t start, end;
    };

    std::vector<Block> blocks;

    for (ScriptTokeniser tokens (program, {}); ! tokens.isAt ("$eof");)
    {
        const auto start = (size_t) tokens.location.characterIndex;

        if (! tokens.acceptIf ("namespace"))
        {
            tokens.advance();
            continue;
        }

        const auto name = tokens.readIdentifier().toString();
        tokens.expect ("{");

        // The opening brace is already passed, hence the 1. Namespaces nested in the block are
        // passed as part of it.
        for (auto depth = 1; depth > 0 && ! tokens.isAt ("$eof"); tokens.advance())
            depth += tokens.isAt ("{") ? 1 : tokens.isAt ("}") ? -1 : 0;

        tokens.acceptIf (";");
        // The end is the start of the next token, so blanks and comments behind the block go with
        // it.
        blocks.push_back ({ name, start, (size_t) tokens.location.characterIndex });
    }

    // From the back, so that a namespace which only a removed one named goes too, and the positions stay good.
    auto text = program.toStdString();

    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
    {
        // Take A at 0 to 20 and B at 20 to 45, where B uses A and nothing after 45 names either. B
        // is cut first, then nothing from 20 on names A, and the counter rises by 2.
        if (! mentions (juce::String (text.substr (block->end)), block->name))
        {
            text.erase (block->start, block->end - block->start);
            ++numRemoved;
        }
    }

    return text;
}
} // namespace vexa::script
