#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace vexa
{
/** Gets the number of failed attempts to move the new file over the target so far, and waits before the next one. */
using ReplacePause = std::function<void (int failedAttempts)>;

/** Writes a new file beside the target and renames it over the target, creating folders as needed. A target that another
    program holds may give way later: the move is tried up to five times, with a pause of 50 ms (or the given pause) after
    each failed attempt but the last. If anything fails, or the writer returns false, the old file is still there.
    A link, or a chain of them, is followed to the file it names, which is replaced and the links kept. A character device
    or a pipe is written in place, with what the writer wrote once it has finished; any other kind of file is refused.
*/
[[nodiscard]] juce::Result replaceFile (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write,
                                        const ReplacePause& pause = {});
[[nodiscard]] juce::Result replaceFile (const juce::File& target, const juce::MemoryBlock& content);
[[nodiscard]] juce::Result replaceFileWithText (const juce::File& target, const juce::String& text);

/** What replaceFile() does, in two steps, for a writer that writes as it goes: the target is changed only by commit(),
    and is left as it was if this goes first. The stream may be sought in, also where it ends in a device or a pipe.
*/
class FileReplacement
{
public:
    explicit FileReplacement (const juce::File& target);
    ~FileReplacement();

    FileReplacement (const FileReplacement&) = delete;
    FileReplacement& operator= (const FileReplacement&) = delete;

    /** Null where the target can't be written, which commit() then tells. Gone once commit() is called. */
    juce::OutputStream* getStream() noexcept { return stream.get(); }

    /** Puts what was written in the target's place. */
    [[nodiscard]] juce::Result commit (const ReplacePause& pause = {});

    /** A failure that names the target. */
    juce::Result fail (const juce::String& reason) const;

private:
    juce::File target, destination;
    bool isInPlace = false;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::FileOutputStream> stream;
    juce::Result result = juce::Result::ok();
};

/** The tree's stream form inside a zlib stream. */
[[nodiscard]] juce::Result writeCompressedValueTreeFile (const juce::ValueTree&, const juce::File& target);

/** Joins a name from outside to a folder; either kind of slash separates. Nothing for a name that is absolute, leaves the
    folder, or is the folder itself. Links that the user has put inside the folder are theirs, and are followed.
*/
std::optional<juce::File> getPathBelow (const juce::File& root, const juce::String& relativePath);

/** Whether a stored file reference is a full path, written on whichever system, and not a wildcard in braces. */
bool isAbsolutePathReference (const juce::String&);
} // namespace vexa
