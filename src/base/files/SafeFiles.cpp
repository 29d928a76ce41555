#include "base/files/SafeFiles.h"

#include "base/files/Decoding.h"

#include <filesystem>

namespace vexa
{
namespace
{
constexpr int maxMoveAttempts = 5, movePauseMs = 50;

std::filesystem::path toPath (const juce::File& file) { return reinterpret_cast<const char8_t*> (file.getFullPathName().toRawUTF8()); }

/** Does what it can: a new file has nothing to copy, and some file systems have no permissions. */
void copyPermissions (const juce::File& from, const juce::File& to)
{
    std::error_code error;

    if (const auto status = std::filesystem::status (toPath (from), error); std::filesystem::is_regular_file (status))
        std::filesystem::permissions (toPath (to), status.permissions(), error);
}
} // namespace

juce::Result replaceFile (const juce::File& file, const std::function<bool (juce::OutputStream&)>& write, const ReplacePause& pause)
{
    const auto target = file.getLinkedTarget();
    const auto fail = [&] (const juce::String& reason)
    { return juce::Result::fail ("Can't write " + file.getFullPathName() + ": " + reason); };

    if (file == juce::File())
        return juce::Result::fail ("Can't write a file that has no name");

    // JUCE's createDirectory() fails if another thread or instance makes one of the folders first.
    const auto folder = target.getParentDirectory().getFullPathName();
    std::error_code folderError;
    std::filesystem::create_directories (reinterpret_cast<const char8_t*> (folder.toRawUTF8()), folderError);

    if (folderError)
        return fail (folderError.message());

    const juce::TemporaryFile temporary (target, target.getSiblingFile ("." + juce::Uuid().toString() + ".tmp"));

    {
        juce::FileOutputStream stream (temporary.getFile());
        copyPermissions (target, temporary.getFile());

        const auto isComplete = stream.openedOk() && write (stream);
        const auto size = stream.getPosition();

        if (stream.openedOk())
            stream.flush();

        if (stream.getStatus().failed())
            return fail (stream.getStatus().getErrorMessage());

        if (! isComplete || temporary.getFile().getSize() < size)
            return fail ("the content is incomplete");
    }

    // Not JUCE's move, which falls back on deleting the target and copying. The temporary file goes if every attempt fails.
    std::error_code error;

    for (int failedAttempts = 0;;)
    {
        std::filesystem::rename (toPath (temporary.getFile()), toPath (target), error);

        if (! error)
            return juce::Result::ok();

        if (++failedAttempts == maxMoveAttempts)
            return fail (error.message());

        if (pause != nullptr)
            pause (failedAttempts);
        else
            juce::Thread::sleep (movePauseMs);
    }
}

juce::Result replaceFile (const juce::File& target, const juce::MemoryBlock& content)
{
    return replaceFile (target, [&] (juce::OutputStream& stream)
                        { return content.isEmpty() || stream.write (content.getData(), content.getSize()); });
}

juce::Result replaceFileWithText (const juce::File& target, const juce::String& text)
{
    return replaceFile (target, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

juce::Result writeCompressedValueTreeFile (const juce::ValueTree& tree, const juce::File& target)
{
    return replaceFile (target, deflateValueTree (tree));
}

std::optional<juce::File> getPathBelow (const juce::File& root, const juce::String& relativePath)
{
    const auto path = relativePath.replaceCharacter ('\\', '/');

    if (root == juce::File() || path.startsWithChar ('/') || path.substring (1).startsWith (":/"))
        return {};

    auto result = root;

    for (const auto& name : juce::StringArray::fromTokens (path, "/", ""))
    {
        if (name == "..")
            result = result.getParentDirectory();
        else if (name.isNotEmpty() && name != ".")
            result = juce::File::addTrailingSeparator (result.getFullPathName()) + name; // getChildFile() would expand "~"

        if (result != root && ! result.isAChildOf (root))
            return {};
    }

    return result != root ? std::optional (result) : std::nullopt;
}

bool isAbsolutePathReference (const juce::String& text)
{
    if (text.startsWithChar ('{'))
        return false;

    return text.startsWithChar ('/') || text.substring (1).startsWith (":\\") || juce::File::isAbsolutePath (text);
}
} // namespace vexa
