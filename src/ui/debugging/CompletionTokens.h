#pragma once

#include "ui/code_editor/TokenCollection.h"

namespace vexa
{
/** The call that the completion inserts for a method of the API description on an object: a method that takes a function
    gets a function body in place of that argument.
*/
juce::String makeMethodCallText (const juce::ValueTree& method, const juce::String& objectName);
juce::String makeApiCallText (const juce::String& className, const juce::ValueTree& method);

/** A link into the documentation from a name: kept as it is when it starts with "http", else made a link part. */
juce::String makeDocLinkPart (const juce::String& name);

/** "include("path");" for a script file below the root folder. */
class IncludeFileToken : public vxed::TokenCollection::Token
{
public:
    IncludeFileToken (const juce::File& rootFolder, const juce::File& file);

    const juce::File root, file;
};

/** A token that completes what follows an object name and a dot. Without a prefix it is offered only at the start of a
    token.
*/
class TokenWithDot : public vxed::TokenCollection::Token
{
public:
    TokenWithDot (const juce::String& text, const juce::String& prefix);

    bool matches (const juce::String& input, const juce::String& previousToken, int lineNumber) const override;
    juce::String getInsertText (const juce::String& input) const override;

    const juce::String prefix;
};

/** A method of a template variable, such as the graphics context "g". */
class TemplateToken final : public TokenWithDot
{
public:
    using TokenWithDot::TokenWithDot;
};

class ObjectConstantToken final : public TokenWithDot
{
public:
    ObjectConstantToken (const juce::String& objectName, const juce::String& constantName, const juce::var& value);
};

/** The registration of a draw function on a scripted look-and-feel. */
class LookAndFeelToken final : public TokenWithDot
{
public:
    LookAndFeelToken (const juce::Identifier& objectName, const juce::String& functionName);

    juce::Array<juce::Range<int>> getArgumentRanges (const juce::String& input) const override;
    DocLink getDocLink() const override { return link; }

private:
    DocLink link;
};

/** The one character after the body placeholder of an inserted function, or nothing without one. */
std::optional<juce::Range<int>> findFunctionBodyRange (const juce::String& insertText);
} // namespace vexa
