/*
 * Reads statements and control flow. parseStatements collects statements up to a closing brace or
 * the end of the text, and parseStatement picks the method for each by its keyword, which is
 * consumed before that method runs; nested bodies lead back to both. Scoped statements, introduced
 * by a dot, are kept apart from the ordinary ones and have to come first in their block. parseFor
 * and parseForIn share the iterators list with parseExpression and parseName to make a loop
 * variable known exactly while the loop's body is read.
 */
#include "scripting/language/parser/ScriptParser.h"
#include "scripting/language/syntax/Operators.h"

namespace vexa::script
{
// Dereferences root.data, which therefore has to be set before a parser is created.
ScriptParser::ScriptParser (const Execution& entry, const juce::String& program, const juce::String& externalFile)
    : ScriptTokeniser (program, externalFile), execution (entry), root (entry.root), data (*root.data)
{
}

std::unique_ptr<BlockStatement> ScriptParser::parseStatements()
{
    auto block = std::make_unique<BlockStatement> (location);

    // Stops at either token without consuming it. The caller demands the one it needs, so a
    // surplus "}" at the top level raises in parseProgram and a missing one raises in parseBlock.
    while (! isAt ("}") && ! isAt ("$eof"))
    {
        auto statement = parseStatement();
        // Only observes the statement, which keeps ownership until it is moved into the block. It
        // is null for ordinary statements.
        const auto* scoped = dynamic_cast<const ScopedBlockStatement*> (statement.get());

        // Once the block has an ordinary statement, a further scoped one raises. Debug-only ones
        // pass the same check but are then dropped instead of added.
        if (scoped == nullptr)
            block->addChild (std::move (statement));
        else if (block->hasOrdinaryStatements())
            scoped->location.raise ("Scoped block statements must be added at the scope start.");
        else if (! scoped->isDebugOnly())
            block->addScopedStatement (std::move (statement));
    }

    return block;
}

std::unique_ptr<BlockStatement> ScriptParser::parseProgram()
{
    auto block = parseStatements();
    expect ("$eof");
    return block;
}

std::unique_ptr<BlockStatement> ScriptParser::parseBlock()
{
    expect ("{");
    auto block = parseStatements();
    expect ("}");
    return block;
}

Statement::Ptr ScriptParser::parseStatement()
{
    struct Rule
    {
        TokenType keyword;
        Statement::Ptr (ScriptParser::*parse)();
    };

    // The methods listed here start at the token behind their keyword. A method that is also
    // called from elsewhere must find the same position there.
    static constexpr Rule rules[] { { ".", &ScriptParser::parseScopedStatement },
                                    { "include", &ScriptParser::parseInclude },
                                    { "inline", &ScriptParser::parseInlineFunction },
                                    { "const", &ScriptParser::parseConst },
                                    { "var", &ScriptParser::parseVar },
                                    { "reg", &ScriptParser::parseRegister },
                                    { "global", &ScriptParser::parseGlobal },
                                    { "local", &ScriptParser::parseLocal },
                                    { "namespace", &ScriptParser::parseNamespace },
                                    { "if", &ScriptParser::parseIf },
                                    { "while", &ScriptParser::parseWhile },
                                    { "do", &ScriptParser::parseDo },
                                    { "for", &ScriptParser::parseFor },
                                    { "return", &ScriptParser::parseReturn },
                                    { "switch", &ScriptParser::parseSwitch },
                                    { "function", &ScriptParser::parseFunctionStatement } };

    // Nested blocks and loop bodies recurse through this method, so the stack is checked here
    // before going deeper.
    execution.checkStack (location);

    for (const auto& rule : rules)
        if (acceptIf (rule.keyword))
            return (this->*rule.parse)();

    if (isAt ("{"))
        return parseBlock();

    if (acceptIf ("break"))
        return std::make_unique<BreakStatement> (location);

    if (acceptIf ("continue"))
        return std::make_unique<ContinueStatement> (location);

    if (acceptIf (";"))
        return emptyStatement();

    if (isAt ("++") || isAt ("--"))
        return parseUnary();

    return parseExpressionStatement();
}

Statement::Ptr ScriptParser::parseExpressionStatement()
{
    // A statement that begins with a bracket is read as a single operand with its suffixes.
    // (function() {})(); works, whereas an operator behind the operand, as in (a) + b;, raises at
    // the semicolon check.
    const auto isFactor = isAt ("(") || isAt ("[");

    if (! isFactor && ! isAt ("$identifier") && ! isAt ("$literal") && ! isAt ("-"))
        location.raise ("Found " + tokenName (currentType) + " when expecting a statement");

    auto expression = isFactor ? parseFactor() : parseExpression();

    // The last statement of a text may leave out its semicolon.
    if (! isAt ("$eof"))
        expect (";");

    return expression;
}

Expression::Ptr ScriptParser::parseInParentheses()
{
    expect ("(");
    auto expression = parseExpression();
    expect (")");
    return expression;
}

// The node gets three children in a fixed order: condition, body and else branch, the last one
// empty if there is no else. An else belongs to the nearest if, because the inner parseStatement
// sees it first.
Statement::Ptr ScriptParser::parseIf()
{
    auto statement = std::make_unique<IfStatement> (location);
    statement->addChild (parseInParentheses());
    statement->addChild (parseStatement());
    statement->addChild (acceptIf ("else") ? parseStatement() : emptyStatement());
    return statement;
}

Statement::Ptr ScriptParser::parseWhile()
{
    // Loops are filled in the order initialiser, step, condition, body. A while loop has nothing
    // for the first two and passes empty statements.
    auto loop = std::make_unique<LoopStatement> (location, emptyStatement(), emptyStatement());
    loop->addChild (parseInParentheses());
    loop->addChild (parseStatement());
    return loop;
}

Statement::Ptr ScriptParser::parseDo()
{
    auto loop = std::make_unique<LoopStatement> (location, emptyStatement(), emptyStatement());
    loop->isDoLoop = true;

    // The body comes first in the text but is added last, to keep the order of children the same
    // as in the other loops. It needs braces, since parseBlock demands them.
    auto block = parseBlock();
    expect ("while");
    loop->addChild (parseInParentheses());
    loop->addChild (std::move (block));
    return loop;
}

Statement::Ptr ScriptParser::parseFor()
{
    const auto start = location;
    expect ("(");
    const auto hasVar = acceptIf ("var");

    if (hasVar && body.inlineFunction != nullptr)
        location.raise ("Can't use var initialiser inside inline function");

    // parseExpression adds an entry to iterators when it meets an "in", so a longer list
    // afterwards means that the loop names a variable.
    const auto numIterators = iterators.size();
    auto first = parseExpression();

    // A closing bracket right behind the first expression makes this a loop over a collection.
    // After var this form is not considered.
    if (! hasVar && acceptIf (")"))
        return parseForIn (start, std::move (first), iterators.size() > numIterators);

    // The initialiser is converted before the condition is read, so that a local it declares is
    // already known when the condition, the step and the body refer to it.
    auto loop = std::make_unique<LoopStatement> (start, toLoopInitialiser (std::move (first)));

    if (! isAt ("$eof"))
        expect (";");

    // The condition stands before the step in the text but is added after it, so it is held back
    // here. Both may be missing: for (i = 0;;) gets a condition that is true and an empty step.
    auto condition = isAt (";") ? std::make_unique<LiteralValue> (location, true) : parseExpression();
    expect (";");
    loop->addChild (isAt (")") ? emptyStatement() : parseExpression());
    expect (")");
    loop->addChild (std::move (condition));
    loop->addChild (parseStatement());
    return loop;
}

/** An assignment to an unknown name declares it, in whatever way suits the body. */
Statement::Ptr ScriptParser::toLoopInitialiser (Expression::Ptr initialiser)
{
    // Both pointers look into the tree that initialiser still owns. Something other than an
    // assignment, or a target that parseName has already resolved, is returned unchanged.
    auto* assignment = dynamic_cast<Assignment*> (initialiser.get());
    auto* target = assignment != nullptr ? dynamic_cast<UnqualifiedName*> (assignment->childAt (0)) : nullptr;

    if (target == nullptr)
        return initialiser;

    if (body.isFunction)
    {
        root.checkIfExistsInOtherStorage (StorageKind::Variable, target->name, target->location);
        // releaseValue takes the right side out of the assignment, whose remains are destroyed
        // with initialiser. In a function body, i = 0 thus becomes the same node as var i = 0.
        return std::make_unique<VarStatement> (target->location, target->name, assignment->releaseValue());
    }

    if (body.inlineFunction != nullptr)
        return std::make_unique<Assignment> (assignment->location, declareLocal (target->location, target->name),
                                             assignment->releaseValue());

    target->mayCreateVariable = true;
    return initialiser;
}

Statement::Ptr ScriptParser::parseForIn (const SourceLocation& start, Expression::Ptr collection, bool hasVariable)
{
    auto loop = std::make_unique<ForInStatement> (start, std::move (collection));

    // The loop's own variable is the last entry: an earlier one without a loop was left by an "in" outside a loop head.
    if (hasVariable)
        iterators.back().loop = loop.get();

    // The loop must be entered before this line, because parseName ignores entries without one.
    // The entry is removed afterwards, so the name no longer means the loop variable behind the
    // loop.
    loop->addChild (parseStatement());
    std::erase_if (iterators, [&] (const Iterator& iterator) { return iterator.loop == loop.get(); });
    return loop;
}

Statement::Ptr ScriptParser::parseSwitch()
{
    auto statement = std::make_unique<SwitchStatement> (location);
    statement->addChild (parseInParentheses());
    expect ("{");

    // Labels of cases without a body, waiting for the next case that has one. For case 1: case 2:
    // f(); the first adds 1 here, and the second ends up with the labels 2 and 1. Labels still
    // waiting at the closing brace are dropped.
    std::vector<Expression::Ptr> pending;
    Statement::Ptr defaultCase;

    while (isAt ("case") || isAt ("default"))
    {
        const auto start = location;
        const auto isDefault = acceptIf ("default");
        Expression::Ptr label;

        if (! isDefault)
        {
            // Skips the case keyword, which the loop condition has already established.
            advance();
            label = parseExpression();
        }

        expect (":");
        auto caseBody = parseCaseBody();

        // A case without a body hands its values on to the next, behind that one's own.
        if (caseBody == nullptr)
        {
            if (label != nullptr)
                pending.push_back (std::move (label));

            continue;
        }

        std::vector<Expression::Ptr> labels;

        if (label != nullptr)
            labels.push_back (std::move (label));

        std::move (pending.begin(), pending.end(), std::back_inserter (labels));
        pending.clear();

        // A default can carry labels too: case 1: default: f(); hands it the 1.
        auto parsed = std::make_unique<CaseStatement> (start, std::move (caseBody), std::move (labels));

        // Kept aside until the closing brace, so it is added last wherever it stands. A second
        // default replaces the first.
        if (isDefault)
            defaultCase = std::move (parsed);
        else
            statement->addChild (std::move (parsed));
    }

    expect ("}");

    if (defaultCase != nullptr)
        statement->addDefaultCase (std::move (defaultCase));

    return statement;
}

// Returns null if there are no ordinary statements, which parseSwitch takes as a case that hands
// on its labels. A braced body is never null, so even case 1: {} keeps its labels to itself.
Statement::Ptr ScriptParser::parseCaseBody()
{
    if (isAt ("{"))
        return parseBlock();

    auto block = std::make_unique<BlockStatement> (location);

    while (! isAt ("case") && ! isAt ("default") && ! isAt ("}"))
        block->addChild (parseStatement());

    return block->hasOrdinaryStatements() ? std::move (block) : nullptr;
}

Statement::Ptr ScriptParser::parseReturn()
{
    auto statement = std::make_unique<ReturnStatement> (location);
    // A plain return; gets an undefined value, so the node has one child in either case.
    statement->addChild (isAt (";") ? std::make_unique<Expression> (location) : parseExpression());
    acceptIf (";");
    return statement;
}

Statement::Ptr ScriptParser::parseScopedStatement()
{
    // In .if (a): set(b, c) the condition is read first, but it can only be attached once the
    // statement exists.
    Expression::Ptr condition;

    if (acceptIf ("if"))
    {
        condition = parseInParentheses();
        expect (":");
    }

    auto statement = parseScopedKind();

    if (condition != nullptr)
        statement->setCondition (std::move (condition));

    return statement;
}

// Reads the kind and its arguments but not the semicolon behind them. An unknown kind raises at
// the position of its name.
std::unique_ptr<ScopedBlockStatement> ScriptParser::parseScopedKind()
{
    const auto start = location;
    const auto kind = readIdentifier().toString();

    const auto withPair = [this] (std::unique_ptr<ScopedBlockStatement> statement)
    {
        expect ("(");
        statement->addChild (parseExpression());
        expect (",");
        statement->addChild (parseExpression());
        expect (")");
        return statement;
    };

    const auto withList = [this] (std::unique_ptr<ScopedBlockStatement> statement)
    {
        // The comma is accepted as the loop's step and not demanded, and an empty list is allowed.
        for (expect ("("); ! acceptIf (")"); acceptIf (","))
            statement->addChild (parseExpression());

        return statement;
    };

    if (kind == "set")
        return withPair (std::make_unique<ScopedSetter> (start));

    if (kind == "before")
        return withPair (std::make_unique<ScopedBefore> (start));

    // Takes two expressions like "before", but keeps them in the plain base node.
    if (kind == "after")
        return withPair (std::make_unique<ScopedBlockStatement> (start));

    if (kind == "bypass")
        return std::make_unique<ScopedBypasser> (start, parseInParentheses());

    if (kind == "lock")
        return std::make_unique<ScopedLocker> (start, parseLockKind());

    if (kind == "defer")
    {
        // A malformed path is reported as a thrown juce::Result. It is turned into a script error
        // here, so that it carries the position of the statement; a syntax error in the argument
        // passes through untouched.
        try
        {
            return std::make_unique<ScopedSuspender> (start, dispatch::HashedPath::parse (parseLiteralArgument()));
        }
        catch (const juce::Result& malformed)
        {
            start.raise (malformed.getErrorMessage());
        }
    }

    if (kind == "dump")
    {
        auto statement = withList (std::make_unique<ScopedDumper> (start));

        if (statement->getNumChildren() == 0)
            start.raise ("expected expressions");

        return statement;
    }

    if (kind == "noop")
    {
        // The node is discarded: the arguments have to parse, but they do not reach the tree. The
        // literal of the kinds below is dropped in the same way, and all of them share the bare
        // node returned at the end.
        withList (std::make_unique<ScopedBlockStatement> (start));
        acceptIf (")");
    }
    else if (kind == "trace" || kind == "profile" || kind == "count" || kind == "print")
        parseLiteralArgument();
    else
        start.raise ("unknown scope statement type " + kind);

    return std::make_unique<ScopedBlockStatement> (start);
}

juce::String ScriptParser::parseLiteralArgument()
{
    expect ("(");
    // Taken before expect moves on to the next token.
    auto text = currentValue.toString();
    expect ("$literal");
    expect (")");
    return text;
}

// Evaluates the argument during parsing, since the lock has to be known before the script runs.
ScriptHost::LockKind ScriptParser::parseLockKind()
{
    const auto expression = parseInParentheses();
    const auto* variable = dynamic_cast<const VariableReference*> (expression.get());

    // These expressions can be evaluated with nothing but the execution: they need no function
    // frame and no callback. Other expressions are not evaluated, and the empty value is left to
    // the check below.
    const auto needsNoScope = expression->hasConstantValue() || dynamic_cast<const GlobalReference*> (expression.get()) != nullptr
                              || (variable != nullptr && variable->kind == VariableReference::Kind::Register);

    const auto kind = needsNoScope ? expression->evaluate (Scope (execution)) : Value();

    // juce::isPositiveAndNotGreaterThan accepts 0 and the upper limit itself, which keeps the cast
    // below within the range from 0 to AudioLock.
    if (! kind.isDefined() || ! kind.isNumberLike()
        || ! juce::isPositiveAndNotGreaterThan (kind.toInt(), (int) ScriptHost::LockKind::AudioLock))
        expression->location.raise ("The lock must be a lock constant that is known at compile time");

    return (ScriptHost::LockKind) kind.toInt();
}
} // namespace vexa::script
