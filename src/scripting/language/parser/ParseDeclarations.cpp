/*
 * Turns declarations, includes and function definitions into syntax nodes. The variable
 * declarations start behind their keyword, read a name and an optional initial value, and leave
 * the rest up to the semicolon to parseRestOfList. Constants, registers, locals and globals are
 * entered in their tables while parsing, so that parseName can resolve later uses. The shared
 * members currentNamespace and body decide where a name goes; a juce::ScopedValueSetter swaps them
 * for a nested body and restores them even when an error is thrown.
 */
#include "scripting/language/parser/ScriptParser.h"
#include "scripting/language/syntax/Calls.h"
#include "scripting/language/syntax/Operators.h"

namespace vexa::script
{
// Without a "=" the result is a bare Expression, the same node parsePrimary builds for undefined,
// so callers never have to handle a null value.
Expression::Ptr ScriptParser::parseInitialValue() { return acceptIf ("=") ? parseExpression() : std::make_unique<Expression> (location); }

/** Whatever the first name of a list was declared as, the further ones are plain variables. */
Statement::Ptr ScriptParser::parseRestOfList (Statement::Ptr first)
{
    if (isAt (","))
    {
        // The list becomes one block that owns the first statement: const a = 1, b = 2; yields a
        // block with a ConstVarStatement for a and a VarStatement for b. A single declaration is
        // returned unwrapped.
        first = std::make_unique<BlockStatement> (location, std::move (first));

        while (acceptIf (","))
            first->addChild (parseOneVar());
    }

    expect (";");
    return first;
}

Statement::Ptr ScriptParser::parseVar() { return parseRestOfList (parseOneVar()); }

Statement::Ptr ScriptParser::parseOneVar()
{
    // The further names of a list come through here as well, so inside an inline function local a,
    // b; raises at b.
    if (body.inlineFunction != nullptr)
        location.raise ("Can't declare var statement in inline function");

    // Taken before the name is read, so that errors and the node point at the name and not behind
    // it.
    const auto start = location;
    const auto name = readIdentifier();
    root.checkIfExistsInOtherStorage (StorageKind::Variable, name, start);
    return std::make_unique<VarStatement> (start, name, parseInitialValue());
}

Statement::Ptr ScriptParser::parseConst()
{
    // Both const var x and const x are accepted.
    acceptIf ("var");

    if (body.isFunction || body.inlineFunction != nullptr)
        location.raise ("Can't declare const var statement inside function body");

    const auto start = location;
    const auto place = getPlace();
    const auto comment = takeDocumentation();
    const auto name = readIdentifier();
    root.checkIfExistsInOtherStorage (StorageKind::Constant, name, start);

    // Parsed before addConstant is called, so the initial value is read without relying on the
    // entry made below.
    auto initialValue = parseInitialValue();
    auto& constant = currentNamespace->addConstant (name, place);
    auto statement = std::make_unique<ConstVarStatement> (start, constant, *currentNamespace, std::move (initialValue));

    if (isAt (","))
        return parseRestOfList (std::move (statement));

    // A placeholder for the time after parsing. The real initial value is an expression held by
    // the statement.
    constant.value = Value (juce::String ("uninitialised"));
    constant.comment = comment;
    return statement;
}

Statement::Ptr ScriptParser::parseRegister()
{
    skipTypeAnnotation();

    const auto start = location;
    const auto place = getPlace();
    // The result is dropped: unlike a constant, a register gets no comment stored.
    takeDocumentation();
    const auto name = readIdentifier();
    root.checkIfExistsInOtherStorage (StorageKind::Register, name, start);

    auto* variable = currentNamespace->addRegister (name, place);

    // Without a variable to assign to, the initial value is still parsed and becomes a statement
    // of its own, which keeps the token position right for the rest of the list.
    if (variable == nullptr)
        return parseRestOfList (parseInitialValue());

    auto target = std::make_unique<VariableReference> (start, VariableReference::Kind::Register, *variable, *currentNamespace);
    return parseRestOfList (std::make_unique<Assignment> (start, std::move (target), parseInitialValue()));
}

Statement::Ptr ScriptParser::parseGlobal()
{
    const auto start = location;
    const auto name = readIdentifier();

    // Adding the property now is what lets parseName recognise the name in the code that follows
    // and build a GlobalReference. A property that already exists keeps its value.
    if (data.globals != nullptr && ! data.globals->getProperties().contains (name))
        data.globals->setProperty (name, juce::var::undefined());

    return parseRestOfList (std::make_unique<Assignment> (start, std::make_unique<GlobalReference> (start, name), parseInitialValue()));
}

Statement::Ptr ScriptParser::parseLocal()
{
    if (body.inlineFunction == nullptr && body.callback == nullptr)
        location.raise ("Cannot define local variables outside of inline functions or callbacks.");

    const auto start = location;
    auto target = declareLocal (start, readIdentifier());
    return parseRestOfList (std::make_unique<Assignment> (start, std::move (target), parseInitialValue()));
}

// The inline function has to be tested first: its body also carries the surrounding callback, so
// the other order would put its locals into the callback. The final true marks the slot as a local
// rather than a parameter, as the slot comparison in parseInlineFunctionVariable does.
Expression::Ptr ScriptParser::declareLocal (const SourceLocation& start, const juce::Identifier& name)
{
    if (body.inlineFunction != nullptr)
        return std::make_unique<FrameReference> (start, name, body.inlineFunction->addLocal (name, start), true);

    return std::make_unique<VariableReference> (start, VariableReference::Kind::CallbackLocal, body.callback->addLocal (name),
                                                *body.callback);
}

Statement::Ptr ScriptParser::parseNamespace()
{
    static constexpr const char* reserved[] { "Settings", "Engine", "Message", "Server", "FileSystem", "Synth", "Sampler", "Console" };

    const auto start = location;
    const auto name = readIdentifier();

    if (std::find (std::begin (reserved), std::end (reserved), name.toString()) != std::end (reserved))
        start.raise ("Illegal namespace ID");

    // The lookup goes through data and not through the current namespace, so a namespace written
    // inside another one is still found at the root. A null result is rejected right below, before
    // the block is read.
    const juce::ScopedValueSetter inside (currentNamespace, data.getNamespace (name));

    if (currentNamespace == nullptr)
        start.raise ("Error at parsing namespace");

    return parseBlock();
}

Statement::Ptr ScriptParser::parseInclude()
{
    // The parser created below is not handed the current namespace, so an include is only accepted
    // at the root.
    if (currentNamespace != &data)
        location.raise ("Including files inside namespaces is not supported");

    expect ("(");
    const auto start = location;
    // Has to be read before expect moves on to the next token and replaces currentValue.
    const auto name = currentValue.toString();
    expect ("$literal");
    expect (")");
    expect (";");

    auto& included = findIncludedFile (root, name, start);

    // The flag is set before the file is parsed. A file that includes itself therefore meets true
    // on the second visit and gets an empty statement instead of recursing; a repeated include is
    // skipped in the same way.
    if (std::exchange (included.hasBeenParsed, true))
        return emptyStatement();

    try
    {
        return ScriptParser (execution, included.text, included.referenceName).parseProgram();
    }
    catch (const Error& error)
    {
        // The message is kept with the included file, and the error travels on so that the
        // including script fails too.
        included.result = juce::Result::fail (error.message);
        throw;
    }
}

Statement::Ptr ScriptParser::parseInlineFunction()
{
    if (body.inlineFunction != nullptr)
        location.raise ("No nested inline functions allowed.");

    expect ("function");
    skipTypeAnnotation();

    const auto start = location;
    const auto comment = takeDocumentation();
    // The function object must already exist at this point; this method only fills in its body.
    // The null check waits until the parameter list has been skipped.
    auto* function = currentNamespace->findInlineFunction (readIdentifier());

    // The pre-scan has taken the parameters.
    for (expect ("("); ! isAt (")") && ! isAt ("$eof");)
        advance();

    expect (")");

    if (function == nullptr)
        start.raise ("Error at inline function parsing");

    // The callback is passed on, so its parameters and locals can still be resolved inside. The
    // function flag is false, which makes toLoopInitialiser declare loop variables as locals of
    // the inline function.
    const juce::ScopedValueSetter inside (body, Body { body.callback, function, false, nullptr, {} });
    function->setBody (parseBlock(), comment);
    acceptIf (";");
    // The body now belongs to the function object, so nothing is left to run where the definition
    // stands.
    return emptyStatement();
}

Statement::Ptr ScriptParser::parseFunctionStatement()
{
    const auto start = location;
    // Only looked at, not consumed: parseCallback and parseFunctionDefinition both expect the name
    // to be the current token.
    const auto name = getCurrentName();

    if (auto* callback = data.getCallback (name))
        return parseCallback (*callback);

    auto literal = parseFunctionDefinition();

    if (name.isNull())
        start.raise ("Functions defined at statement-level must have a name");

    // function f() {} becomes an assignment of the function to f, with the target marked as
    // allowed to create the variable.
    auto target = std::make_unique<UnqualifiedName> (start, name);
    target->mayCreateVariable = true;
    return std::make_unique<Assignment> (start, std::move (target), toExpression (start, std::move (literal)));
}

Statement::Ptr ScriptParser::parseCallback (Callback& callback)
{
    // Skips the callback name, which the caller has only looked at.
    advance();
    expect ("(");

    for (auto& parameter : callback.getParameters())
    {
        // The number of parameters is fixed by the callback; the script just names them. With two
        // expected and (a) given, the comma test is skipped at the bracket, so readIdentifier is
        // the one to meet it.
        if (&parameter != callback.getParameters().data() && ! isAt (")"))
            expect (",");

        parameter.name = readIdentifier();
        parameter.value = Value::undefined();
    }

    expect (")");

    const juce::ScopedValueSetter inside (body, Body { &callback, nullptr, false, nullptr, {} });
    auto block = parseBlock();
    // Has to be asked before the block is moved away in the next line.
    const auto hasStatements = block->hasOrdinaryStatements();
    callback.setBody (std::move (block), hasStatements);
    return emptyStatement();
}

ScriptParser::FunctionLiteral ScriptParser::parseFunctionDefinition()
{
    FunctionLiteral literal;
    // The slot for the inline function is empty and the surrounding one goes into the enclosing
    // slot, so that parseInlineFunctionVariable can reject uses of its parameters and locals in
    // the nested body.
    Body inner { body.callback, nullptr, true, body.inlineFunction, {} };

    const auto definition = std::make_shared<FunctionObject::Definition>();
    // The position lies behind the keyword, so for function f(a) { return a; } the source text is
    // f(a) { return a; }.
    definition->location = { location.callbackNameOfLocation(), location.characterIndex };
    // Taken before the body, which would otherwise give the function a comment written inside it.
    definition->documentation = takeDocumentation();

    if (isAt ("$identifier"))
        definition->name = readIdentifier();

    // The list is parsed while the outer body is still active, so a captured name resolves as it
    // does around the function. Inside, parseName finds it in inner.captures and leaves it
    // unqualified.
    for (const auto hasList = acceptIf ("["); hasList && ! acceptIf ("]");)
    {
        const auto& capture = literal.captures.emplace_back (parseExpression());

        if (capture->referencedName().isNull())
            capture->location.raise ("Can't capture anonymous expressions");

        inner.captures.add (capture->referencedName());

        if (! isAt ("]"))
            expect (",");
    }

    for (expect ("("); ! acceptIf (")");)
    {
        definition->parameters.add (readIdentifier());

        if (! isAt (")"))
            expect (",");
    }

    const juce::ScopedValueSetter inside (body, inner);
    expect ("{");
    definition->body = parseStatements();

    // The text ends with the closing brace: a comment behind it is not the function's, and would end a JSON line early.
    const auto end = location.characterIndex + 1;
    expect ("}");
    definition->sourceText = getTextBetween (definition->location.position, end);
    definition->hasCaptures = ! literal.captures.empty();
    definition->arrangeVariables();

    literal.function = new FunctionObject (definition, true);
    return literal;
}

Expression::Ptr ScriptParser::toExpression (const SourceLocation& start, FunctionLiteral literal)
{
    Expression::Ptr node;

    if (literal.captures.empty())
        node = std::make_unique<LiteralValue> (start, literal.function.get());
    else
    {
        // A named function with captures too, whose captures a plain literal would never fill.
        data.noteCapturingFunction (*literal.function);
        node = std::make_unique<AnonymousFunctionWithCapture> (start, literal.function);
    }

    for (auto& capture : literal.captures)
        node->addChild (std::move (capture));

    // The function's body is not a child of the node, so its height has to be added explicitly.
    node->growAbove (literal.function->getBody()->getHeight());
    return node;
}
} // namespace vexa::script
