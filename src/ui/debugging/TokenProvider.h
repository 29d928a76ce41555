#pragma once

#include "core/controller/GlobalScriptCompileBroadcaster.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "ui/debugging/CompletionTokens.h"

namespace vexa
{
class JavascriptProcessor;
class MainController;

/** Fills a token collection from one script processor: its project's script files, the API description, the entries of
    its engine and their children, and the keywords. A rebuild follows each compilation of the processor.
*/
class VexaJavascriptEngine::TokenProvider final : public vxed::TokenCollection::Provider, public GlobalScriptCompileListener
{
public:
    class ApiToken;
    class ObjectMethodToken;
    class DebugInformationToken;
    class KeywordToken;

    /** Message thread. Registers with the processor's controller. */
    explicit TokenProvider (JavascriptProcessor&);
    ~TokenProvider() override;

    /** The folder whose script files are offered as includes; by default the project's scripts folder. Before the first rebuild. */
    void setScriptsFolder (const juce::File& folder) { scriptsFolder = folder; }

    /** On the collection's thread. Takes the scripting lock by trying, so that a stop request ends the wait. */
    void addTokens (vxed::TokenCollection::Token::List&) override;

    /** When the thread was asked to stop or the processor has gone. */
    bool shouldAbortRebuild (juce::Thread*) const override;

    /** Only posts the rebuild to the message thread: the compile may hold the scripting lock that a running rebuild waits for. */
    void scriptWasCompiled (Processor*) override;

    /** The children that a rebuild walks below a top-level entry; a script object may hold itself. */
    static constexpr int maximumDepth = 10;

    static const juce::StringArray& getKeywords();

private:
    bool addObjectTokens (vxed::TokenCollection::Token::List&, DebugInformationBase&, const juce::ValueTree& api, bool topLevel,
                          juce::Thread*);
    void addChildTokens (vxed::TokenCollection::Token::List&, DebugInformationBase&, juce::Colour, const juce::ValueTree& api,
                         bool topLevel, juce::Thread*, juce::Array<const void*>& path);

    JavascriptProcessor* getProcessor() const;

    const juce::WeakReference<ApiProviderBase::Holder> holder;
    MainController& controller;
    juce::File scriptsFolder;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TokenProvider)
};

class VexaJavascriptEngine::TokenProvider::ApiToken final : public TokenWithDot
{
public:
    ApiToken (const juce::Identifier& className, const juce::ValueTree& method);
    DocLink getDocLink() const override { return link; }

    const juce::Identifier className;

private:
    DocLink link;
};

class VexaJavascriptEngine::TokenProvider::ObjectMethodToken final : public TokenWithDot
{
public:
    ObjectMethodToken (const juce::ValueTree& method, DebugInformationBase::Ptr object);
    juce::Array<juce::Range<int>> getArgumentRanges (const juce::String& input) const override;
    DocLink getDocLink() const override { return link; }

private:
    DocLink link;
    const juce::ValueTree method;
    const DebugInformationBase::Ptr object;
};

class VexaJavascriptEngine::TokenProvider::DebugInformationToken final : public TokenWithDot
{
public:
    DebugInformationToken (DebugInformationBase::Ptr entry, const juce::ValueTree& api, juce::Colour, DebugInformationBase* parent);
    DocLink getDocLink() const override { return link; }

    const DebugInformationBase::Ptr entry;

private:
    DocLink link;
    const juce::ValueTree api;
};

class VexaJavascriptEngine::TokenProvider::KeywordToken final : public vxed::TokenCollection::Token
{
public:
    explicit KeywordToken (const juce::String& keyword);
    bool matches (const juce::String& input, const juce::String& previousToken, int lineNumber) const override;
};

/** The global API classes of the script API, whose names link to their documentation. */
bool isGlobalApiClassName (const juce::String&);
} // namespace vexa
