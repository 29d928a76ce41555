#include "base/files/SafeFiles.h"

#include "base/files/Decoding.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace vexa
{
namespace
{
constexpr int maxMoveAttempts = 5, movePauseMs = 50, maxLinksFollowed = 40;

std::filesystem::path toPath (const juce::File& file) { return reinterpret_cast<const char8_t*> (file.getFullPathName().toRawUTF8()); }

/** Does what it can: a new file has nothing to copy, and some file systems have no permissions. */
void copyPermissions (const juce::File& from, const juce::File& to)
{
    std::error_code error;

    if (const auto status = std::filesystem::status (toPath (from), error); std::filesystem::is_regular_file (status))
        std::filesystem::permissions (toPath (to), status.permissions(), error);
}

/** Where a chain of links ends, which may be a name that does not exist yet; nothing where the chain goes round. */
std::optional<std::filesystem::path> followLinks (std::filesystem::path path)
{
    for (int step = 0; step < maxLinksFollowed; ++step)
    {
        std::error_code error;

        if (! std::filesystem::is_symlink (std::filesystem::symlink_status (path, error)))
            return path;

        const auto target = std::filesystem::read_symlink (path, error);

        if (error)
            return {};

        path = target.is_absolute() ? target : path.parent_path() / target;
    }

    return {};
}

/** Copies a finished file into a device or pipe; the reason where it fails. */
juce::Result copyInto (const juce::File& device, const juce::File& source)
{
    errno = 0;
    juce::FileInputStream in (source);
    std::ofstream out (toPath (device), std::ios::binary);
    std::array<char, 65536> buffer {};

    while (in.openedOk() && out && ! in.isExhausted())
        if (const auto numRead = in.read (buffer.data(), (int) buffer.size()); numRead > 0)
            out.write (buffer.data(), numRead);
        else
            break;

    out.flush();

    if (! in.openedOk() || ! in.isExhausted() || ! out)
        return juce::Result::fail (errno != 0 ? juce::String (std::strerror (errno)) : juce::String ("it took only part of the content"));

    return juce::Result::ok();
}
} // namespace

FileReplacement::FileReplacement (const juce::File& file) : target (file)
{
    namespace fs = std::filesystem;

    if (file == juce::File())
    {
        result = juce::Result::fail ("Can't write a file that has no name");
        return;
    }

    std::error_code statusError;
    const auto status = fs::status (toPath (file), statusError);

    if (statusError && status.type() != fs::file_type::not_found)
    {
        result = fail (statusError.message());
        return;
    }

    const auto end = followLinks (toPath (file));

    if (! end)
    {
        result = fail ("its links go round in a circle");
        return;
    }

    // A device or a pipe is no file to replace, and neither is a link that only the system can follow by its number, as
    // those to a process's open files are. Either gets the content once it is whole, from a file in the temporary folder,
    // so that a writer may go back over what it wrote and a failure sends nothing.
    const auto isReachedByName = fs::exists (fs::symlink_status (*end, statusError));
    isInPlace = fs::is_character_file (status) || fs::is_fifo (status) || (fs::is_regular_file (status) && ! isReachedByName);

    if (isInPlace)
    {
        temporary = std::make_unique<juce::TemporaryFile> (".tmp");
    }
    else
    {
        if (fs::exists (status) && ! fs::is_regular_file (status) && ! fs::is_directory (status))
        {
            result = fail ("it is neither a file, nor a character device or a pipe");
            return;
        }

        destination = juce::String::fromUTF8 (reinterpret_cast<const char*> (end->u8string().c_str()));

        // JUCE's createDirectory() fails if another thread or instance makes one of the folders first.
        const auto folder = destination.getParentDirectory().getFullPathName();
        std::error_code folderError;
        fs::create_directories (reinterpret_cast<const char8_t*> (folder.toRawUTF8()), folderError);

        if (folderError)
        {
            result = fail (folderError.message());
            return;
        }

        temporary =
            std::make_unique<juce::TemporaryFile> (destination, destination.getSiblingFile ("." + juce::Uuid().toString() + ".tmp"));
    }

    stream = std::make_unique<juce::FileOutputStream> (temporary->getFile());

    if (! isInPlace)
        copyPermissions (destination, temporary->getFile());

    if (! stream->openedOk())
    {
        result = fail (stream->getStatus().getErrorMessage());
        stream.reset();
    }
}

FileReplacement::~FileReplacement() = default;

juce::Result FileReplacement::fail (const juce::String& reason) const
{
    return juce::Result::fail ("Can't write " + target.getFullPathName() + ": " + reason);
}

juce::Result FileReplacement::commit (const ReplacePause& pause)
{
    if (stream == nullptr)
        return result.failed() ? result : fail ("it has been written already");

    const auto size = stream->getPosition();
    stream->flush();
    const auto status = stream->getStatus();
    stream.reset();

    if (status.failed())
        return fail (status.getErrorMessage());

    if (temporary->getFile().getSize() < size)
        return fail ("the content is incomplete");

    if (isInPlace)
    {
        const auto copied = copyInto (target, temporary->getFile());
        return copied.failed() ? fail (copied.getErrorMessage()) : copied;
    }

    // Not JUCE's move, which falls back on deleting the target and copying. The temporary file goes if every attempt fails.
    std::error_code error;

    for (int failedAttempts = 0;;)
    {
        std::filesystem::rename (toPath (temporary->getFile()), toPath (destination), error);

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

juce::Result replaceFile (const juce::File& file, const std::function<bool (juce::OutputStream&)>& write, const ReplacePause& pause)
{
    FileReplacement replacement (file);
    auto* stream = replacement.getStream();

    if (stream == nullptr)
        return replacement.commit();

    if (! write (*stream))
        return replacement.fail ("the content is incomplete");

    return replacement.commit (pause);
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
