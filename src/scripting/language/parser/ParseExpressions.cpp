/*
 * Builds expression trees by recursive descent. parseExpression deals with the loosest forms
 * ("in", the conditional and assignments), parseBinary with operator levels, parseUnary with
 * prefixes, and parseFactor with an operand and its suffixes, which may lead back to
 * parseExpression. Names are resolved while parsing: parseName goes through the tables in a fixed
 * order and lets the first match decide the node type, so declarations must be entered before
 * their uses are read. Besides the current token, the methods share body, currentNamespace and the
 * iterators list, through which "in" tells parseFor about a loop variable.
 */
#include "scripting/language/parser/ScriptParser.h"
#include "scripting/language/syntax/Calls.h"
#include "scripting/language/syntax/Operators.h"

namespace vexa::script
{
namespace
{
// Ordered from loosest to tightest, and the order matters because parseBinary compares and
// increments the values. notAnOperator must stay below logic: it is what ends the loop there at a
// token such as ")" or ";".
enum Level
{
    notAnOperator,
    logic,
    comparison,
    shift,
    additive,
    multiplicative
};

struct Precedence
{
    TokenType symbol;
    Level level;
};

// Operators of one level group from the left, and all logic symbols share a level: a || b && c is
// read as (a || b) && c.
constexpr Precedence precedences[] { { "&&", logic },        { "||", logic },      { "&", logic },          { "|", logic },
                                     { "^", logic },         { "==", comparison }, { "!=", comparison },    { "===", comparison },
                                     { "!==", comparison },  { "<", comparison },  { "<=", comparison },    { ">", comparison },
                                     { ">=", comparison },   { "<<", shift },      { ">>", shift },         { ">>>", shift },
                                     { "+", additive },      { "-", additive },    { "*", multiplicative }, { "/", multiplicative },
                                     { "%", multiplicative } };

constexpr TokenType compoundAssignments[] { "+=", "-=", "*=", "/=", "%=", "<<=", ">>=", "&=", "|=", "^=" };

Level levelOf (TokenType symbol) noexcept
{
    for (const auto& precedence : precedences)
        if (precedence.symbol == symbol)
            return precedence.level;

    return notAnOperator;
}
} // namespace

// Returns a null identifier at other tokens and consumes nothing.
juce::Identifier ScriptParser::getCurrentName() const
{
    return isAt ("$identifier") ? juce::Identifier (currentValue.toString()) : juce::Identifier();
}

Expression::Ptr ScriptParser::parseExpression()
{
    // Only an identifier names the call to strip: the last name before a bracket or literal would strip an argument such as (2).
    const auto firstName = getCurrentName();
    auto left = parseBinary (logic);
    const auto start = location;

    // For x in list, the already parsed x is discarded and only list is returned. The name goes
    // into iterators with no loop yet; parseFor notices the longer list, and parseForIn fills in
    // the loop before it reads the body.
    if (acceptIf ("in"))
    {
        auto collection = parseExpression();
        iterators.push_back ({ firstName, nullptr });
        return collection;
    }

    if (acceptIf ("?"))
    {
        // Both branches are full expressions, so a ? b : c ? d : e groups as a ? b : (c ? d : e).
        auto conditional = std::make_unique<ConditionalOp> (start, std::move (left), parseExpression());
        expect (":");
        conditional->addChild (parseExpression());
        return conditional;
    }

    // The right side is parsed by recursion, which makes a = b = 3 assign to b first and then to
    // a.
    if (acceptIf ("="))
        return std::make_unique<Assignment> (start, std::move (left), parseExpression());

    for (const auto& compound : compoundAssignments)
    {
        if (acceptIf (compound))
        {
            // Cuts off the trailing "=", so "<<=" gives "<<". The target is the left operand of
            // the operator inside: a += 2 becomes a SelfAssignment around a + 2.
            const auto symbol = compound.getText().substr (0, compound.getText().size() - 1);
            return std::make_unique<SelfAssignment> (start, makeBinaryOperator (start, symbol, std::move (left), parseExpression()));
        }
    }

    // A plug-in has no console to show: such a call is dropped, arguments and all.
    return firstName.toString() == "Console" ? std::make_unique<Expression> (left->location) : std::move (left);
}

// Reads operators of at least the given level. The right operand is read one level higher, so
// equal levels group from the left: in 1 + 2 * 3 - 4 the operand behind "+" takes 2 * 3 and stops
// at "-", which the loop then applies to the sum. The parameter is an int because the level behind
// multiplicative, 6, has no enumerator.
Expression::Ptr ScriptParser::parseBinary (int lowestLevel)
{
    auto left = parseUnary();

    for (auto level = levelOf (currentType); level >= lowestLevel; level = levelOf (currentType))
    {
        const auto start = location;
        // Saved before advance replaces the current token.
        const auto symbol = currentType.getText();
        advance();

        // A shift takes all the rest of the expression as its right operand.
        auto right = level == shift ? parseExpression() : parseBinary (level + 1);
        left = makeBinaryOperator (start, symbol, std::move (left), std::move (right));
    }

    return left;
}

// Dropping the first character turns "++" into "+" and "--" into "-", so ++i becomes i + 1. The
// caller wraps the result in a node that stores it, before or after use.
Expression::Ptr ScriptParser::makeIncrement (const SourceLocation& start, TokenType symbol, Expression::Ptr target) const
{
    return makeBinaryOperator (start, symbol.getText().substr (1), std::move (target), std::make_unique<LiteralValue> (start, 1));
}

Expression::Ptr ScriptParser::parseUnary()
{
    // Nested brackets, literals, arguments and prefixes all come back through this method, which
    // makes it the place to check the depth of the recursion.
    execution.checkStack (location);

    const auto start = location;
    const auto symbol = currentType;

    // There are no nodes for the prefix operators: -x becomes 0 - x and !x becomes 0 == x. The
    // operand is a unary one, so -a * b is (0 - a) * b.
    if (acceptIf ("-"))
        return makeBinaryOperator (start, "-", std::make_unique<LiteralValue> (start, 0), parseUnary());

    if (acceptIf ("!"))
        return makeBinaryOperator (start, "==", std::make_unique<LiteralValue> (start, 0), parseUnary());

    if (acceptIf ("++") || acceptIf ("--"))
        return std::make_unique<SelfAssignment> (start, makeIncrement (start, symbol, parseFactor()));

    // Rewritten as a call to a function named typeof with the operand as its argument. In typeof x
    // == "y" the comparison applies to the result of the call.
    if (acceptIf ("typeof"))
    {
        auto call = std::make_unique<FunctionCall> (start, std::make_unique<UnqualifiedName> (start, "typeof"));
        call->addChild (parseUnary());
        return call;
    }

    return parseFactor();
}

// The isDefined test and a function literal return without going through parseSuffixes. To call a
// literal on the spot it has to stand in brackets, as in (function() {})().
Expression::Ptr ScriptParser::parseFactor()
{
    const auto start = location;

    if (acceptIf ("isDefined"))
        return std::make_unique<IsDefinedTest> (start, parseInParentheses());

    if (acceptIf ("function"))
    {
        if (isAt ("$identifier"))
            location.raise ("Inline functions definitions cannot have a name");

        return toExpression (start, parseFunctionDefinition());
    }

    return parseSuffixes (isAt ("$identifier") ? parseName() : parsePrimary());
}

Expression::Ptr ScriptParser::parsePrimary()
{
    const auto start = location;

    if (isAt ("("))
        return parseInParentheses();

    // The value is copied in the initialiser because acceptIf moves on to the next token. The test
    // for true below follows the same pattern.
    if (const auto value = currentValue; acceptIf ("$literal"))
        return std::make_unique<LiteralValue> (start, value);

    if (const auto isTrue = isAt ("true"); acceptIf ("true") || acceptIf ("false"))
        return std::make_unique<LiteralValue> (start, isTrue ? 1 : 0);

    if (acceptIf ("null"))
        return std::make_unique<LiteralValue> (start, juce::var());

    // undefined is a bare Expression, while null above is a literal that holds an empty juce::var.
    if (acceptIf ("undefined"))
        return std::make_unique<Expression> (start);

    if (isAt ("{"))
        return parseObjectLiteral();

    if (acceptIf ("["))
    {
        auto array = std::make_unique<ArrayDeclaration> (start);
        parseList (*array, "]");
        return array;
    }

    location.raise (isAt ("new") ? "new is not supported anymore" : "Found " + tokenName (currentType) + " when expecting an expression");
}

// The caller has consumed the opening bracket; the closing one is consumed here. An empty list
// adds no children, and a comma before the closing bracket is accepted: [1, 2,] has two elements.
void ScriptParser::parseList (Statement& node, TokenType closing)
{
    while (! acceptIf (closing))
    {
        node.addChild (parseExpression());

        if (! isAt (closing))
            expect (",");
    }
}

Expression::Ptr ScriptParser::parseObjectLiteral()
{
    auto object = std::make_unique<ObjectDeclaration> (location);

    for (expect ("{"); ! acceptIf ("}");)
    {
        // Read before the token is consumed, and valid for both {a: 1} and {"a": 1}. A literal
        // that is no string, as in {1: 2}, ends at the expect below and raises.
        const auto key = toIdentifier (currentValue.toString());

        if (! (currentValue.isString() && acceptIf ("$literal")))
            expect ("$identifier");

        expect (":");
        object->addProperty (key, parseExpression());

        if (! isAt ("}"))
            expect (",");
    }

    return object;
}

// Wraps the operand once per suffix, from the inside out: a.b(1)[2] is a subscript of a call of a
// dot access. A postfix "++" or "--" ends the chain at once, so no further suffix is read behind
// it.
Expression::Ptr ScriptParser::parseSuffixes (Expression::Ptr operand)
{
    for (;;)
    {
        const auto start = location;
        const auto symbol = currentType;

        if (acceptIf ("."))
            operand = std::make_unique<DotOperator> (start, std::move (operand), readIdentifier());
        else if (acceptIf ("("))
        {
            // The callee goes in through the constructor, and parseList then appends the arguments
            // to the same node.
            operand = std::make_unique<FunctionCall> (start, std::move (operand));
            parseList (*operand, ")");
        }
        else if (acceptIf ("["))
        {
            operand = std::make_unique<ArraySubscript> (start, std::move (operand), parseExpression());
            expect ("]");
        }
        else if (acceptIf ("++") || acceptIf ("--"))
            return std::make_unique<PostAssignment> (start, makeIncrement (start, symbol, std::move (operand)));
        else
            return operand;
    }
}

// The order of the tests is the order of shadowing: loop variables and inline function variables,
// namespace prefixes, captures, namespace members, API classes, globals, callback parameters and
// callback locals. A name found nowhere is no error here but becomes an UnqualifiedName, which
// toLoopInitialiser later looks for.
Expression::Ptr ScriptParser::parseName()
{
    auto* lookup = currentNamespace;

    for (;;)
    {
        const auto start = location;
        const auto name = getCurrentName();

        if (name.isNull())
            expect ("$identifier");

        const auto consume = [this] (Expression::Ptr node)
        {
            advance();
            return node;
        };

        // Within a namespace, its own id skips loop and inline function variables, so N.x still
        // works inside N when a local is called N.
        if (lookup == &data || name != lookup->id)
        {
            // An entry without a loop is an "in" outside a loop head, and must not hide the variable of a loop around it.
            for (const auto& iterator : iterators)
                if (iterator.name == name && iterator.loop != nullptr)
                    return consume (std::make_unique<IteratorName> (start, iterator.loop));

            if (auto variable = parseInlineFunctionVariable (name))
                return variable;
        }

        // Namespaces are looked up at the root. The dot is compulsory, so a namespace cannot be
        // used as a value; the loop then resolves the next name with that namespace as its
        // starting point.
        if (auto* named = data.getNamespace (name))
        {
            advance();
            expect (".");
            lookup = named;
            continue;
        }

        // Tested before the namespace members, so a capture wins over a constant or register of
        // the same name.
        if (body.captures.contains (name))
            return consume (std::make_unique<UnqualifiedName> (start, name));

        if (auto member = parseNamespaceMember (*lookup, name))
            return member;

        if (auto* apiClass = data.getApiClass (name))
            return parseApiMember (*apiClass);

        if (data.globals != nullptr && data.globals->getProperties().contains (name))
            return consume (std::make_unique<GlobalReference> (start, name));

        if (auto* parameter = body.callback != nullptr ? body.callback->findParameter (name) : nullptr)
            return consume (
                std::make_unique<VariableReference> (start, VariableReference::Kind::CallbackParameter, *parameter, *body.callback));

        if (auto* local = body.callback != nullptr ? body.callback->findLocal (name) : nullptr)
            return consume (std::make_unique<VariableReference> (start, VariableReference::Kind::CallbackLocal, *local, *body.callback));

        return consume (std::make_unique<UnqualifiedName> (start, name));
    }
}

/** Null, and nothing is read, if the name is no parameter or local of the inline function. */
Expression::Ptr ScriptParser::parseInlineFunctionVariable (const juce::Identifier& name)
{
    // A nested function cannot reach the frame of the inline function around it, so using such a
    // name raises unless it was captured.
    if (const auto* enclosing = body.enclosingInlineFunction; enclosing != nullptr && ! body.captures.contains (name))
        if (const auto slot = enclosing->findSlot (name); slot >= 0)
            location.raise (slot < enclosing->getNumParameters() ? "Can't reference inline function parameters in nested function body"
                                                                 : "Can't reference local variables in nested function body");

    // Slots count the parameters first and the locals behind them: with two parameters, slots 0
    // and 1 are parameters and slot 2 is the first local.
    const auto slot = body.inlineFunction != nullptr ? body.inlineFunction->findSlot (name) : -1;

    if (slot < 0)
        return {};

    auto reference = std::make_unique<FrameReference> (location, name, slot, slot >= body.inlineFunction->getNumParameters());
    advance();
    return reference;
}

/** Null, and nothing is read, if neither that namespace nor the root has such a member. */
Expression::Ptr ScriptParser::parseNamespaceMember (JavascriptNamespace& lookup, const juce::Identifier& name)
{
    // The given namespace comes before the root, but the kind of member counts more: an inline
    // function in the root wins over a constant in the namespace, and a constant in the root over
    // a register in the namespace.
    JavascriptNamespace* const spaces[] { &lookup, &data };

    for (auto* space : spaces)
        if (auto* function = space->findInlineFunction (name))
            return parseInlineFunctionUse (*function);

    for (const auto kind : { VariableReference::Kind::Constant, VariableReference::Kind::Register })
    {
        for (auto* space : spaces)
        {
            if (auto* variable = kind == VariableReference::Kind::Constant ? space->findConstant (name) : space->findRegister (name))
            {
                auto reference = std::make_unique<VariableReference> (location, kind, *variable, *space);
                advance();
                return reference;
            }
        }
    }

    return {};
}

Expression::Ptr ScriptParser::parseInlineFunctionUse (InlineFunction& function)
{
    const auto start = location;
    advance();

    // Without an argument list the function itself is the value, for instance to pass it on.
    if (! acceptIf ("("))
        return std::make_unique<LiteralValue> (start, &function);

    auto call = std::make_unique<InlineFunctionCall> (start, function);
    parseList (*call, ")");

    // The children are exactly the arguments, so the count can be checked while parsing, against
    // the parameters the function already has.
    if (call->getNumChildren() != function.getNumParameters())
        start.raise ("Inline function call " + function.name.toString() + ": parameter amount mismatch: "
                     + juce::String (call->getNumChildren()) + " (Expected: " + juce::String (function.getNumParameters()) + ")");

    return call;
}

Expression::Ptr ScriptParser::parseApiMember (ApiClass& apiClass)
{
    const auto start = location;
    const auto className = readIdentifier();
    expect (".");
    const auto member = readIdentifier();

    // A constant is replaced by its value here, so no lookup by name remains in the tree.
    if (const auto* constant = apiClass.findConstant (member))
        return std::make_unique<LiteralValue> (start, *constant);

    const auto displayName = className.toString() + "." + member.toString();
    const auto candidates = apiClass.findMethods (member);

    if (candidates.empty())
        start.raise ("Function / constant not found: " + displayName);

    // Collected separately because the call node needs its method, and the method is chosen by the
    // number of arguments.
    std::vector<Expression::Ptr> arguments;

    for (expect ("("); ! acceptIf (")");)
    {
        // Relies on the candidates being sorted by ascending argument count, with the largest at
        // the back. Stopping here also guarantees that the search below finds an entry, so its
        // result can be dereferenced.
        if ((int) arguments.size() == candidates.back().numArguments)
            location.raise ("Too many arguments in API call " + displayName + "(). Expected: " + juce::String (arguments.size()));

        arguments.push_back (parseExpression());

        if (! isAt (")"))
            expect (",");
    }

    const auto method =
        std::find_if (candidates.begin(), candidates.end(), [&] (const auto& m) { return m.numArguments >= (int) arguments.size(); });

    // The search yields the first method that takes at least as many arguments as given. With
    // overloads for one and three arguments, a call with two selects the one for three and raises,
    // naming 3 as the expected number.
    if (method->numArguments != (int) arguments.size())
        start.raise ("Call to " + displayName + "(): argument number mismatch : " + juce::String (arguments.size())
                     + " (Expected : " + juce::String (method->numArguments) + ")");

    auto call = std::make_unique<ApiCall> (start, apiClass, *method);

    for (auto& argument : arguments)
        call->addChild (std::move (argument));

    return call;
}
} // namespace vexa::script
