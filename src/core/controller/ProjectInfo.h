#pragma once

#include <juce_core/juce_core.h>

namespace nodalis::dll
{
class FactoryBase;
}

namespace vexa
{
/** What the runtime knows about the product that is built on it. */
struct ProjectInfo
{
    enum class ExpansionType
    {
        Disabled,
        FilesOnly,
        Encrypted,
        Full
    };

    juce::String companyName, productName, version;
    juce::String defaultUserPreset;
    ExpansionType expansionType = ExpansionType::Disabled;
    juce::StringArray compiledNetworkIds;

    /** What scripts ask to learn whether the machine is online, in order; without any, it is taken to be offline. */
    juce::StringArray onlineCheckAddresses;

    /** Makes those networks. Null if the product has none. */
    std::shared_ptr<nodalis::dll::FactoryBase> networkFactory {};

    /** What scripts read as the project's information. Empty unless the product sets them. */
    juce::String companyURL {}, companyCopyright {}, encryptionKey {};
};

inline juce::String getFrameworkVersion() { return "3.6.2"; }

/** "4 May 2024" from the compiler's "May  4 2024": give it __DATE__, the day the calling file was compiled. */
inline juce::String formatBuildDate (const juce::String& compilerDate)
{
    auto parts = juce::StringArray::fromTokens (compilerDate, " ", "");
    parts.removeEmptyStrings();
    return parts.size() == 3 ? parts[1] + " " + parts[0] + " " + parts[2] : compilerDate;
}
} // namespace vexa
