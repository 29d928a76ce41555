#pragma once

#include "scripting/language/parser/ScriptTokeniser.h"
#include "scripting/language/runtime/RootObject.h"
#include "scripting/language/syntax/ControlFlow.h"

namespace vexa::script
{
/** Declares a text's namespaces, inline functions, registers and constants, and those of the files that it includes, so that the
    parser knows them above their definitions.
*/
void preparse (const Execution&, const juce::String& program, const juce::String& externalFile);

/** The record of an included file, which is read when it is first asked for. Raises an error at that place if it is missing. */
VexaSpecialData::IncludedFile& findIncludedFile (RootObject&, const juce::String& nameAsWritten, const SourceLocation&);

/** The text without the namespaces that nothing after them names. Adds their number to the counter. */
juce::String removeUnusedNamespaces (const juce::String& program, int& numRemoved);

/** Builds the syntax tree of one text by recursive descent, and enters its definitions into the root data as it goes. */
class ScriptParser : private ScriptTokeniser
{
public:
    ScriptParser (const Execution&, const juce::String& program, const juce::String& externalFile);

    /** The whole text, which must not close more braces than it opens. */
    std::unique_ptr<BlockStatement> parseProgram();

    /** Up to a closing brace, or the end. */
    std::unique_ptr<BlockStatement> parseStatements();
    Expression::Ptr parseExpression();

private:
    using StorageKind = RootObject::StorageKind;

    /** The body that is being parsed, which decides what a name means. */
    struct Body
    {
        Callback* callback = nullptr;
        InlineFunction* inlineFunction = nullptr;

        /** For a function: the inline function that it is written in, and what it captures. */
        bool isFunction = false;
        InlineFunction* enclosingInlineFunction = nullptr;
        juce::Array<juce::Identifier> captures;
    };

    struct Iterator
    {
        juce::Identifier name;
        const Statement* loop = nullptr;
    };

    struct FunctionLiteral
    {
        FunctionObject::Ptr function;
        std::vector<Expression::Ptr> captures;
    };

    // ParseStatements.cpp
    std::unique_ptr<BlockStatement> parseBlock();
    Statement::Ptr parseStatement();
    Statement::Ptr parseExpressionStatement();
    Statement::Ptr parseIf();
    Statement::Ptr parseWhile();
    Statement::Ptr parseDo();
    Statement::Ptr parseFor();
    Statement::Ptr parseForIn (const SourceLocation&, Expression::Ptr collection, bool hasVariable);
    Statement::Ptr toLoopInitialiser (Expression::Ptr);
    Statement::Ptr parseSwitch();
    Statement::Ptr parseCaseBody();
    Statement::Ptr parseReturn();
    Statement::Ptr parseScopedStatement();
    std::unique_ptr<ScopedBlockStatement> parseScopedKind();
    ScriptHost::LockKind parseLockKind();
    juce::String parseLiteralArgument();
    Expression::Ptr parseInParentheses();
    Statement::Ptr emptyStatement() const { return std::make_unique<Statement> (location); }

    // ParseDeclarations.cpp
    Statement::Ptr parseVar();
    Statement::Ptr parseConst();
    Statement::Ptr parseRegister();
    Statement::Ptr parseGlobal();
    Statement::Ptr parseLocal();
    Statement::Ptr parseOneVar();
    Expression::Ptr parseInitialValue();
    Statement::Ptr parseRestOfList (Statement::Ptr first);
    Expression::Ptr declareLocal (const SourceLocation&, const juce::Identifier&);
    Statement::Ptr parseNamespace();
    Statement::Ptr parseInclude();
    Statement::Ptr parseInlineFunction();
    Statement::Ptr parseFunctionStatement();
    Statement::Ptr parseCallback (Callback&);
    FunctionLiteral parseFunctionDefinition();
    Expression::Ptr toExpression (const SourceLocation&, FunctionLiteral);

    // ParseExpressions.cpp
    Expression::Ptr parseBinary (int lowestLevel);
    Expression::Ptr parseUnary();
    Expression::Ptr parseFactor();
    Expression::Ptr parsePrimary();
    Expression::Ptr parseSuffixes (Expression::Ptr);
    Expression::Ptr parseObjectLiteral();
    Expression::Ptr parseName();
    Expression::Ptr parseInlineFunctionVariable (const juce::Identifier&);
    Expression::Ptr parseNamespaceMember (JavascriptNamespace&, const juce::Identifier&);
    Expression::Ptr parseInlineFunctionUse (InlineFunction&);
    Expression::Ptr parseApiMember (ApiClass&);
    Expression::Ptr makeIncrement (const SourceLocation&, TokenType, Expression::Ptr target) const;

    /** Adds the expressions of a list to the node, and passes the closing token. */
    void parseList (Statement& node, TokenType closing);

    juce::Identifier getCurrentName() const;
    DebugableObjectBase::Location getPlace() const { return { location.externalFile, location.characterIndex }; }

    const Execution& execution;
    RootObject& root;
    VexaSpecialData& data;

    JavascriptNamespace* currentNamespace = &data;
    Body body;
    std::vector<Iterator> iterators;
};
} // namespace vexa::script
