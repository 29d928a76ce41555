#pragma once

#include "ui/style/look_and_feel/AlertWindowLookAndFeel.h"

namespace vexa
{
/** Edits a path, by a text field or a chooser. A typed text counts only if it is empty or the full path of a folder. */
class FileNameValuePropertyComponent final : public juce::PropertyComponent
{
public:
    enum class Mode
    {
        Files = 0,
        Folders = 1
    };

    FileNameValuePropertyComponent (const juce::String& name, Mode, const juce::Value& path);

    Mode getMode() const noexcept { return mode; }

    void refresh() override { field.setText (value.toString(), false); }
    void resized() override;

private:
    void browse();
    void applyTypedText();

    const Mode mode;
    juce::Value value;
    AlertWindowLookAndFeel buttonLookAndFeel;
    juce::TextEditor field;
    juce::TextButton browseButton { "Browse" };
};
} // namespace vexa
