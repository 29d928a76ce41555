#include "base/platform/Platform.h"

#if JUCE_WINDOWS
#include <process.h>
#else
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vexa::platform
{
namespace
{
struct Traits
{
    const char *dataSubfolder, *redirectFileName, *librarySuffix, *revealText, *opener, *systemName, *systemLetter, *webViewFolder;
};

#if JUCE_WINDOWS
constexpr Traits traits { "", "LinkWindows", ".dll", "Show in Explorer", "explorer.exe", "WIN", "W", "Windows" };
#elif JUCE_MAC
constexpr Traits traits { "Application Support", "LinkOSX", ".dylib", "Show in Finder", "open", "OSX", "M", nullptr };
#else
constexpr Traits traits { "", "LinkLinux", ".so", "Show in File Manager", "xdg-open", "LINUX", "L", nullptr };
#endif

#if ! JUCE_WINDOWS
juce::String findProgram (const juce::String& name)
{
    juce::StringArray candidates { name };

    if (! name.containsChar ('/'))
    {
        candidates = juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin"), ":", "");

        for (auto& folder : candidates)
            folder << "/" << name;
    }

    for (const auto& candidate : candidates)
        if (name.isNotEmpty() && access (candidate.toRawUTF8(), X_OK) == 0)
            return candidate;

    return {};
}

/** A browser that inherited the host's audio device would keep it busy for as long as it runs. Safe after fork(). */
void closeInheritedFiles() noexcept
{
#ifdef SYS_close_range
    if (syscall (SYS_close_range, STDERR_FILENO + 1, ~0u, 0) == 0)
        return;
#endif

    for (int descriptor = STDERR_FILENO + 1; descriptor < 4096; ++descriptor)
        close (descriptor);
}
#endif
} // namespace

juce::File getDataFolder (const juce::String& maker, const juce::String& product)
{
    const auto root = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile (traits.dataSubfolder);
    return root.getChildFile (maker).getChildFile (product);
}

const char* getRedirectFileName() noexcept { return traits.redirectFileName; }
const char* getLibrarySuffix() noexcept { return traits.librarySuffix; }
const char* getSystemName() noexcept { return traits.systemName; }
const char* getSystemLetter() noexcept { return traits.systemLetter; }
const char* getWebViewExportFolder() noexcept { return traits.webViewFolder; }

juce::File getSystemFolder()
{
#if JUCE_WINDOWS
    return juce::File::getSpecialLocation (juce::File::windowsSystemDirectory);
#elif JUCE_MAC
    return juce::File ("/System");
#else
    return juce::File ("/");
#endif
}

juce::File getSharedLibraryFolder()
{
#if JUCE_WINDOWS
    return getSystemFolder();
#else
    return juce::File ("/usr/local/lib/");
#endif
}

const char* getRevealText() noexcept { return traits.revealText; }

juce::File getVst3Binary (const juce::File& bundle)
{
#if JUCE_WINDOWS
    return bundle.getChildFile ("Contents").getChildFile (sizeof (void*) == 8 ? "x86_64-win" : "x86-win").getChildFile (bundle.getFileName());
#else
    return bundle.findChildFiles (juce::File::findFiles, true, juce::String ("*") + traits.librarySuffix).getFirst();
#endif
}

juce::File getVst3ModuleFile (const juce::File& bundle)
{
#if JUCE_WINDOWS
    return getVst3Binary (bundle);
#else
    return bundle;
#endif
}

bool startProgram (const juce::StringArray& programAndArguments)
{
#if JUCE_WINDOWS
    juce::ChildProcess process;
    return process.start (programAndArguments, 0);
#else
    const auto program = findProgram (programAndArguments[0]);

    if (program.isEmpty())
        return false;

    std::vector<char*> arguments;

    for (const auto& argument : programAndArguments)
        arguments.push_back (const_cast<char*> (argument.toRawUTF8()));

    arguments.push_back (nullptr);

    // Forking twice hands the program to init, so the host is left with no child to reap.
    const auto child = fork();

    if (child == 0)
    {
        const auto grandchild = fork();

        if (grandchild == 0)
        {
            setsid();
            closeInheritedFiles();
            execv (program.toRawUTF8(), arguments.data());
        }

        _exit (grandchild > 0 ? 0 : 1);
    }

    int status = 0;

    while (child > 0 && waitpid (child, &status, 0) < 0 && errno == EINTR)
        continue;

    return child > 0 && status == 0;
#endif
}

bool isProgram (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

#if JUCE_WINDOWS
    return file.hasFileExtension ("exe;com");
#else
    return access (file.getFullPathName().toRawUTF8(), X_OK) == 0;
#endif
}

bool setExecutable (const juce::File& file, bool shouldBeExecutable)
{
#if JUCE_WINDOWS
    juce::ignoreUnused (file, shouldBeExecutable);
    return false;
#else
    struct stat info;
    const auto* path = file.getFullPathName().toRawUTF8();

    if (file.getFullPathName().isEmpty() || stat (path, &info) != 0)
        return false;

    return chmod (path, (info.st_mode & 0666) | (shouldBeExecutable ? 0111 : 0)) == 0;
#endif
}

bool openLink (const juce::String& address)
{
    for (const auto* scheme : { "http://", "https://", "mailto:" })
        if (address.startsWithIgnoreCase (scheme))
            return startProgram ({ traits.opener, address });

    return false;
}

bool openFile (const juce::File& file) { return file.exists() && startProgram ({ traits.opener, file.getFullPathName() }); }

bool revealFile (const juce::File& file)
{
#if JUCE_WINDOWS || JUCE_MAC
    file.revealToUser();
    return file.exists();
#else
    return openFile (file.isDirectory() ? file : file.getParentDirectory());
#endif
}
} // namespace vexa::platform
