/*
 * Checks when the text of a script callback counts as active and what is compiled for it:
 * replaceContent() puts a text in, then isActive() and getSnippetAsFunction() are read back.
 */
#include "scripting/processors/SnippetDocument.h"

#include <gtest/gtest.h>

namespace vexa::test
{
TEST (SnippetDocument, IsActiveOnlyWhereItsTextDiffersFromItsTemplateInMoreThanWhiteSpace)
{
    SnippetDocument init ("onInit"), noteOn ("onNoteOn"), control ("onControl", "component value");

    // A new document is its template, and inactive.
    EXPECT_EQ (init.getSnippetAsFunction(), " ");
    // The parameters are given as words with a space between, so "component value" becomes
    // "(component, value)".
    const auto* controlTemplate = "function onControl(component, value)\n{\n\t\n}\n ";
    EXPECT_EQ (control.getSnippetAsFunction(), controlTemplate);
    EXPECT_FALSE (control.isActive());

    struct Case
    {
        // A reference, so the cases share three documents and a case replaces the text that an
        // earlier one left.
        SnippetDocument& document;
        const char* text;
        bool active;
    };

    const Case cases[] = {
        { init, "", false },
        { init, " \n\t ", false },
        { init, "var x;", true },
        { noteOn, "function onNoteOn()\n{\n}\n", false },
        { noteOn, "function  onNoteOn ( )  {  }", false },
        { noteOn, "function onNoteOn()\n{\n\tMessage.ignoreEvent(true);\n}\n", true },
        { control, "function onControl(component, value) { }", false },
        { control, "function onControl(c, v) { }", true },
    };

    for (const auto& [document, text, active] : cases)
    {
        document.replaceContent (text);
        EXPECT_EQ (document.isActive(), active) << text;

        // An inactive text compiles as the template.
        const auto* emptyText = &document == &init ? " " : &document == &noteOn ? "function onNoteOn()\n{\n\t\n}\n " : controlTemplate;
        // An active text comes back unchanged, without the template's closing space.
        EXPECT_EQ (document.getSnippetAsFunction(), active ? text : emptyText) << text;
    }
}
} // namespace vexa::test
