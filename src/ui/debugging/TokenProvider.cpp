/*
 * Gathers the completion tokens for one script processor. A compile of that processor posts a
 * rebuild to the message thread, and addTokens then works under the scripting lock: script files
 * first, then API methods, then the engine's debug entries, then keywords, with a filter over the
 * whole list at the end. Top-level entries go through addObjectTokens for their methods and
 * constants and through addChildTokens for nested entries, which calls itself. The weak reference
 * to the processor is shared by the abort check, the rebuild and the destructor, so work stops
 * once the processor has gone.
 */
#include "ui/debugging/TokenProvider.h"

#include "core/controller/MainController.h"
#include "core/controller/files/FrontendHandler.h"
#include "scripting/graphics/ScriptedLookAndFeel.h"
#include "scripting/language/debug/DebugEntries.h"
#include "scripting/language/objects/ApiHelpers.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "ui/debugging/EntryIdentity.h"

namespace vexa
{
using Token = vxed::TokenCollection::Token;

namespace
{
// The two names are converted separately, so the slash, the # and the closing slash added here
// stay outside the conversion and the method becomes an anchor on its class page.
DocLink makeApiLink (const juce::String& className, const juce::String& methodName)
{
    return { juce::File(), "scripting/scripting-api/" + makeDocLinkPart (className) + "#" + makeDocLinkPart (methodName) + "/" };
}

// Accepts hexadecimal and decimal text: "0xFF66AACC" and "4284918476" give the same colour. Both
// are read as 64 bits and then cut to 32, because an opaque colour exceeds the range of a signed
// int. Text without a number gives 0, which is transparent black.
juce::Colour parseColourText (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.startsWithIgnoreCase ("0x"))
        return juce::Colour ((juce::uint32) trimmed.substring (2).getHexValue64());

    return juce::Colour ((juce::uint32) trimmed.getLargeIntValue());
}

// Drops element texts such as "list[0]", texts whose parent placeholder was not replaced, and the
// two scope entries. The suffix test looks only at the end: "fn.args" goes, while "fn.args.x"
// passes.
bool isFilteredOut (const juce::String& text)
{
    return text.containsChar ('[') || text.contains ("%PARENT%") || text.endsWith (".args") || text.endsWith (".locals");
}
} // namespace

bool isGlobalApiClassName (const juce::String& name)
{
    // Fetched on the first call and kept for the life of the program, so later calls only search
    // the list.
    static const auto names = ApiHelpers::globalObjectNames();
    return names.contains (name);
}

//==============================================================================
VexaJavascriptEngine::TokenProvider::ApiToken::ApiToken (const juce::Identifier& classId, const juce::ValueTree& method)
    : TokenWithDot (makeApiCallText (classId.toString(), method), classId.toString()),
      className (classId),
      link (makeApiLink (classId.toString(), method["name"].toString()))
{
    priority = 100;
    colour = juce::Colour (0xFF66AACC);
    helpText = method["description"].toString();
}

// The base class is initialised first and the members after it, so the name is read from the entry
// before the last initialiser moves it away. The parent of a method node is its class node, whose
// type is therefore the class name for the link.
VexaJavascriptEngine::TokenProvider::ObjectMethodToken::ObjectMethodToken (const juce::ValueTree& methodNode, DebugInformationBase::Ptr entry)
    : TokenWithDot (makeMethodCallText (methodNode, entry->getNameText()), entry->getNameText()),
      link (makeApiLink (methodNode.getParent().getType().toString(), methodNode["name"].toString())),
      method (methodNode),
      object (std::move (entry))
{
    priority = 100;
    colour = juce::Colour (0xFFEE88CC);
    helpText = methodNode["description"].toString();
}

juce::Array<juce::Range<int>> VexaJavascriptEngine::TokenProvider::ObjectMethodToken::getArgumentRanges (const juce::String& input) const
{
    // When the inserted text contains a function body, that body is the only range; otherwise the
    // base class finds the arguments.
    if (const auto body = findFunctionBodyRange (getInsertText (input)))
        return { *body };

    return TokenWithDot::getArgumentRanges (input);
}

// With a parent, the placeholder in the code expression is replaced by the parent's name. Without
// one the expression stays as it is, and addTokens later removes it if a placeholder is left. The
// parameter is moved into the member after the base is built, so the body must read the member:
// the parameter is null by then.
VexaJavascriptEngine::TokenProvider::DebugInformationToken::DebugInformationToken (DebugInformationBase::Ptr shown,
                                                                                   const juce::ValueTree& apiTree,
                                                                                   juce::Colour tokenColour,
                                                                                   DebugInformationBase* parent)
    : TokenWithDot (parent != nullptr ? replaceParentPlaceholder (shown->getCodeExpression(), parent->getNameText())
                                      : shown->getCodeExpression(),
                    parent != nullptr ? parent->getNameText() : juce::String()),
      entry (std::move (shown)),
      api (apiTree)
{
    priority = 110;
    colour = tokenColour;

    const auto typeText = entry->getKindText();

    if (typeText.isNotEmpty())
    {
        auto part = makeDocLinkPart (typeText);
        // Exactly one slash joins the two parts, whether or not the converted part already starts
        // with one.
        link = DocLink (juce::File(), "/scripting/scripting-api" + (part.startsWith ("/") ? part : "/" + part));
    }

    if (isGlobalApiClassName (typeText))
    {
        helpText = "Global API class `" + typeText + "`  \n> Press F1 to open the documentation";
        return;
    }

    helpText = "**Type:** `" + entry->getDataTypeText() + "`  \n";

    if (const auto description = entry->getRichDescription().getText(); description.isNotEmpty())
        helpText << description;
}

VexaJavascriptEngine::TokenProvider::KeywordToken::KeywordToken (const juce::String& keyword) : Token (keyword)
{
    priority = 50;
    colour = juce::Colour (0x88EE55CC);
    helpText = "VexaScript keyword";
}

// Keywords are offered only when no token precedes the input, so none appear after an object and
// its dot.
bool VexaJavascriptEngine::TokenProvider::KeywordToken::matches (const juce::String& input, const juce::String& previousToken, int) const
{
    return previousToken.isEmpty() && inputMatchesText (input, text);
}

//==============================================================================
VexaJavascriptEngine::TokenProvider::TokenProvider (JavascriptProcessor& processor)
    : holder (&processor),
      controller (processor.getScriptController()),
      scriptsFolder (controller.getFrontendHandler().getSubDirectory (FileHandlerBase::Scripts))
{
    controller.addScriptListener (this);
}

VexaJavascriptEngine::TokenProvider::~TokenProvider()
{
    // The controller outlives its processors: while the processor exists, so does the controller.
    if (holder != nullptr)
        controller.removeScriptListener (this);

    // Callbacks already posted to the message thread hold weak references to this provider.
    // Clearing here turns those into null before the members are destroyed.
    masterReference.clear();
}

// Null once the processor has gone, so each caller has to check the result.
JavascriptProcessor* VexaJavascriptEngine::TokenProvider::getProcessor() const
{
    return dynamic_cast<JavascriptProcessor*> (holder.get());
}

const juce::StringArray& VexaJavascriptEngine::TokenProvider::getKeywords()
{
    static const juce::StringArray keywords { "var",     "if",      "else",      "do",        "null",    "while",  "for",
                                              "break",   "continue", "undefined", "function",  "return",  "true",   "false",
                                              "new",     "typeof",  "switch",    "case",      "default", "reg",    "in",
                                              "inline",  "const",   "global",    "local",     "include", "readLock",
                                              "writeLock", "extern", "namespace", "isDefined" };
    return keywords;
}

bool VexaJavascriptEngine::TokenProvider::shouldAbortRebuild (juce::Thread* thread) const
{
    return Provider::shouldAbortRebuild (thread) || holder == nullptr;
}

void VexaJavascriptEngine::TokenProvider::scriptWasCompiled (Processor* compiled)
{
    // Compiles of other processors are ignored. Null is turned away first, because its cast would
    // compare equal to getProcessor() after this processor has gone.
    if (compiled == nullptr || dynamic_cast<JavascriptProcessor*> (compiled) != getProcessor())
        return;

    juce::MessageManager::callAsync (
        [weakThis = juce::WeakReference<TokenProvider> (this)]
        {
            if (weakThis != nullptr)
                weakThis->requestRebuild();
        });
}

void VexaJavascriptEngine::TokenProvider::addTokens (Token::List& tokens)
{
    auto* processor = getProcessor();

    if (processor == nullptr)
        return;

    // Null when the caller is not a JUCE thread; the wait below then yields instead of sleeping
    // for a millisecond.
    auto* thread = juce::Thread::getCurrentThread();
    const auto& scriptLock = controller.getLocks().getUnchecked (LockHelpers::Type::ScriptLock);

    // A compile holds this lock while it asks for a rebuild, which stops this one: wait only for as long as nobody asks.
    while (! scriptLock.tryEnter())
    {
        if (shouldAbortRebuild (thread))
            return;

        if (thread != nullptr)
            thread->wait (1);
        else
            juce::Thread::yield();
    }

    // Gives the lock back on each of the many returns below. It is declared only after the lock
    // was taken, and the locals declared after it are destroyed before the lock is released.
    struct Release
    {
        ~Release() { lock.exit(); }
        const juce::CriticalSection& lock;
    } const releaseAtEnd { scriptLock };
    const auto api = processor->getApiDescription();
    auto* engine = processor->getScriptEngine();

    if (scriptsFolder.isDirectory())
    {
        juce::StringArray includedPaths;

        // An include that is no full path names a script by its path below the scripts folder, as an include token
        // writes it.
        if (engine != nullptr)
            for (int i = 0; i < engine->countIncludedFiles(); ++i)
            {
                const auto path = engine->includedFilePath (i);
                // With an empty path, the name "lib/a.js" becomes that file's full path below the
                // scripts folder, the form in which the found files are compared.
                includedPaths.add (path.isNotEmpty() ? path : scriptsFolder.getChildFile (engine->includedFileName (i)).getFullPathName());
            }

        // Searches subfolders too. Without an engine the list of included paths is empty, so no
        // file is left out for being included already.
        for (const auto& file : scriptsFolder.findChildFiles (juce::File::findFiles, true, "*.js"))
        {
            const auto folder = file.getParentDirectory().getFullPathName();

            if (file.isHidden() || file.getFileName().startsWithChar ('.') || includedPaths.contains (file.getFullPathName())
                || folder.contains ("ScriptProcessors") || folder.contains ("ConnectedScripts"))
                continue;

            tokens.add (new IncludeFileToken (scriptsFolder, file));
        }
    }

    for (const auto& [variable, className] : { std::pair<juce::String, juce::String> ("g", "Graphics") })
    {
        // A class that the description lacks gives an invalid tree without children, and the loop
        // does nothing.
        for (const auto& method : api.getChildWithName (className))
        {
            auto* token = new TemplateToken (makeMethodCallText (method, variable), variable);
            token->priority = variable == "g" ? 100 : 110;
            token->colour = juce::Colour (0xFFAAAA66);
            token->helpText = method["description"].toString();
            tokens.add (token);
        }
    }

    if (engine != nullptr)
    {
        // When the engine goes, the tokens that hold its entries go too. The clear is posted, as a compile is: the
        // engine may go on a thread that holds the scripting lock, for which a running rebuild waits.
        engine->getStateBroadcaster().removeListener (this);
        // Each rebuild with an engine comes through here, so the removal above keeps the provider
        // from being registered twice.
        engine->getStateBroadcaster().addListener (
            *this,
            [] (TokenProvider& provider, bool isGone)
            {
                if (isGone)
                    juce::MessageManager::callAsync (
                        [weakProvider = juce::WeakReference<TokenProvider> (&provider)]
                        {
                            if (weakProvider != nullptr)
                                weakProvider->requestClear();
                        });
            },
            false);

        for (const auto& method : api.getChildWithName ("Content"))
        {
            if (shouldAbortRebuild (thread))
                return;

            tokens.add (new ApiToken ("Content", method));
        }

        const auto numEntries = engine->countDebugEntries();

        for (int i = 0; i < numEntries; ++i)
        {
            if (shouldAbortRebuild (thread))
                return;

            // The engine is compared before each entry, since tokens from two engines must not
            // mix. On a change the whole list is emptied, script files included.
            if (processor->getScriptEngine() != engine)
            {
                tokens.clear();
                return;
            }

            const auto entry = engine->getDebugEntry (i);

            if (entry == nullptr)
                return;

            const auto colour = engine->getTypeBadge (entry->getEntryType()).colour;
            tokens.add (new DebugInformationToken (entry, api, colour, nullptr));

            // An entry that names no type offers nothing after its dot.
            const auto typeText = entry->getKindText();

            if (typeText.isEmpty())
                continue;

            // Global classes take their methods straight from the API description. Other entries
            // go through addObjectTokens, whose tokens also hold the entry.
            if (isGlobalApiClassName (typeText))
            {
                for (const auto& method : api.getChildWithName (typeText))
                {
                    if (shouldAbortRebuild (thread))
                        return;

                    tokens.add (new ApiToken (typeText, method));
                }
            }
            else
            {
                addObjectTokens (tokens, *entry, api, true, thread);
            }

            // A new path for each top-level entry, so the depth is counted from that entry.
            juce::Array<const void*> path;
            // Top-level entries have their children walked even when addObjectTokens found
            // methods, unlike the nested ones in addChildTokens.
            addChildTokens (tokens, *entry, colour, api, true, thread, path);
        }

        // The two helpers leave early on a stop request without telling this method, so it asks
        // again before it goes on.
        if (shouldAbortRebuild (thread))
            return;
    }

    for (const auto& keyword : getKeywords())
        tokens.add (new KeywordToken (keyword));

    // Runs backwards because a removal shifts the later tokens: after index 3 is removed, the next
    // one checked is still index 2.
    for (int i = tokens.size(); --i >= 0;)
        if (isFilteredOut (tokens.getUnchecked (i)->text))
            tokens.remove (i);
}

// Returns true when the entry's members came from its class, which tells addChildTokens not to
// walk that entry's children. False means no class was found or the rebuild was stopped.
bool VexaJavascriptEngine::TokenProvider::addObjectTokens (Token::List& tokens, DebugInformationBase& entry, const juce::ValueTree& api,
                                                           bool topLevel, juce::Thread* thread)
{
    const auto typeName = entry.getDataTypeText();

    // Checked before the type name: a look and feel offers its overridable functions in place of
    // API methods and constants.
    if (dynamic_cast<ScriptingObjects::ScriptedLookAndFeel*> (entry.getLiveObject()) != nullptr)
    {
        for (const auto& name : ScriptingObjects::ScriptedLookAndFeel::getOverridableFunctionNames())
            tokens.add (new LookAndFeelToken (entry.getNameText(), name.toString()));

        return true;
    }

    if (typeName.isEmpty())
        return false;

    const auto apiClass = api.getChildWithName (typeName);

    if (! apiClass.isValid() || (! topLevel && typeName == "String"))
        return false;

    for (const auto& method : apiClass)
    {
        if (shouldAbortRebuild (thread))
            return false;

        tokens.add (new ObjectMethodToken (method, &entry));
    }

    // The constants of an API class; with an empty API description no class is ever reached here.
    if (auto* object = entry.getLiveObject())
    {
        juce::Array<juce::Identifier> constants;
        object->listConstantNames (constants);

        // Name and value are matched by index, so the list of names must keep the order in which
        // the object filled it.
        for (int k = 0; k < constants.size(); ++k)
            tokens.add (new ObjectConstantToken (entry.getNameText(), constants[k].toString(), object->getConstantAt (k)));
    }

    return true;
}

void VexaJavascriptEngine::TokenProvider::addChildTokens (Token::List& tokens, DebugInformationBase& entry, juce::Colour colour,
                                                          const juce::ValueTree& api, bool topLevel, juce::Thread* thread,
                                                          juce::Array<const void*>& path)
{
    // False ends the descent for this entry. Only a successful call is matched by the removeLast
    // at the end.
    if (! enterEntryChildren (entry, path, maximumDepth))
        return;

    const auto isColours = entry.getNameText() == "Colours";
    auto* engine = getProcessor() != nullptr ? getProcessor()->getScriptEngine() : nullptr;

    for (int i = 0; i < entry.countChildElements(); ++i)
    {
        // Leaves the loop rather than the method, so that the path is still shortened below. A
        // leftover element would count against the entries visited next.
        if (shouldAbortRebuild (thread))
            break;

        const auto child = entry.getChildElement (i);

        if (child == nullptr)
            break;

        // Without an engine, the child keeps the colour passed in for its parent.
        if (engine != nullptr)
            colour = engine->getTypeBadge (child->getEntryType()).colour;

        // Comes after the badge colour in order to replace it: children of Colours are shown in
        // the colour that their value describes.
        if (isColours)
            colour = parseColourText (child->getValueText());

        auto* token = new DebugInformationToken (child, api, colour, &entry);

        if (isColours)
            token->priority = 60;

        tokens.add (token);

        // Goes deeper only where the child has no class of its own to offer. After a stop request
        // this also enters the call, whose loop then ends at its first check.
        if (! addObjectTokens (tokens, *child, api, topLevel, thread))
            addChildTokens (tokens, *child, colour, api, topLevel, thread, path);
    }

    path.removeLast();
}
} // namespace vexa
