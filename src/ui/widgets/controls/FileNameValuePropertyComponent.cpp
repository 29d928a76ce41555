/*
 * Keeps a text field and a chooser in step with one juce::Value that holds a path. The copied
 * Value shares its source with the caller's, so an accepted path reaches the caller too. The field
 * is filled by refresh(), which sends no change message, and is read back on return or focus loss.
 */
#include "ui/widgets/controls/FileNameValuePropertyComponent.h"

#include "ui/widgets/dialogs/WindowPrompts.h"

namespace vexa
{
FileNameValuePropertyComponent::FileNameValuePropertyComponent (const juce::String& name, Mode chooserMode, const juce::Value& path)
    : PropertyComponent (name), mode (chooserMode), value (path)
{
    field.setFont (juce::Font (14.0f));
    field.setTextToShowWhenEmpty ("No folder selected", juce::Colours::grey);
    field.onReturnKey = field.onFocusLost = [this] { applyTypedText(); };
    addAndMakeVisible (field);

    // The look and feel is declared ahead of the button, so it is destroyed after it.
    browseButton.setLookAndFeel (&buttonLookAndFeel);
    browseButton.onClick = [this] { browse(); };
    addAndMakeVisible (browseButton);
    refresh();
}

void FileNameValuePropertyComponent::resized()
{
    auto area = getLookAndFeel().getPropertyComponentContentPosition (*this);
    browseButton.setBounds (area.removeFromRight (60));
    field.setBounds (area.withTrimmedRight (5));
}

void FileNameValuePropertyComponent::browse()
{
    using Kind = Prompts::FileRequest::Kind;

    WindowPrompts::findFor (*this).chooseFile ({ mode == Mode::Folders ? Kind::Folder : Kind::Open, "Select Folder", {}, {} },
                                               [row = SafePointer (this)] (std::optional<juce::File> file) mutable
                                               {
                                                   // The row may be gone by the time the chooser
                                                   // answers, and without a file the value stays as it
                                                   // was.
                                                   if (file && row != nullptr)
                                                   {
                                                       row->value = file->getFullPathName();
                                                       row->refresh();
                                                   }
                                               });
}

void FileNameValuePropertyComponent::applyTypedText()
{
    // juce::File expects an absolute path, so a text such as "Samples" is turned down before a
    // File is built from it.
    if (const auto text = field.getText(); text.isEmpty() || (juce::File::isAbsolutePath (text) && juce::File (text).isDirectory()))
        value = text;
}
} // namespace vexa
