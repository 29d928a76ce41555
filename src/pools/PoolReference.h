#pragma once

#include "core/controller/files/FileHandlerBase.h"

namespace vexa
{
namespace PoolHelpers
{
/** Names a resource in a way that can be stored and found again on another machine.

    - `{PROJECT_FOLDER}path`, or a bare path: embedded in the product, or in the sample folder for a sample
    - `{EXP::name}path`: in an expansion
    - `{SAMPLE_FOLDER}path` and `{AUDIO_FILES}path`: in those folders of the user's
    - a full path, which becomes one of the above if it lies in such a folder

    A path that would leave its folder gives an invalid reference.
*/
class Reference
{
public:
    using Kind = FileHandlerBase::SubDirectories;

    enum class Mode
    {
        Invalid = 0,
        AbsolutePath = 1,
        ExpansionPath = 2,
        ProjectPath = 3,
        EmbeddedResource = 4
    };

    static constexpr auto projectWildcard = "{PROJECT_FOLDER}";
    static constexpr auto expansionWildcardStart = "{EXP::";

    Reference() = default;
    Reference (const MainController*, const juce::String& text, Kind);
    Reference (const MainController* controller, const char* text, Kind kindOfFile)
        : Reference (controller, juce::String (text), kindOfFile)
    {
    }
    Reference (const MainController* controller, const juce::File& path, Kind kindOfFile)
        : Reference (controller, path.getFullPathName(), kindOfFile)
    {
    }

    /** From what createDragDescription() has made. */
    explicit Reference (const juce::var& dragDescription);

    static Reference createEmbedded (const juce::String& text, Kind);

    /** A full path has to name a file that exists. */
    bool isValid() const;
    bool isEmbedded() const noexcept { return mode == Mode::EmbeddedResource; }

    Mode getMode() const noexcept { return mode; }
    Kind getKind() const noexcept { return kind; }
    const juce::String& getReferenceString() const noexcept { return text; }
    juce::int64 getHashCode() const noexcept { return hashCode; }

    /** What follows the wildcard. */
    juce::String getRelativePath() const;

    /** Empty for an embedded resource. */
    const juce::File& getFile() const noexcept { return file; }

    /** Null unless a file opens. An embedded resource is opened by its pool's data provider. */
    std::unique_ptr<juce::InputStream> createInputStream() const;

    juce::var createDragDescription() const;

    bool operator== (const Reference& other) const noexcept { return hashCode == other.hashCode; }

private:
    void parseAbsolutePath (const MainController&);
    void parseRelativePath (const MainController&);
    void resolveBelow (const juce::File& folder, Mode);

    juce::String text;
    juce::File file;
    juce::int64 hashCode = 0;
    Mode mode = Mode::Invalid;
    Kind kind = FileHandlerBase::numSubDirectories;
};
} // namespace PoolHelpers
} // namespace vexa
