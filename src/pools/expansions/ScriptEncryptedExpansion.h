#pragma once

#include "pools/PoolDataProvider.h"
#include "pools/expansions/Expansion.h"

namespace vexa
{
/** An expansion whose pools and user presets are packed into its info file, enciphered or not. See docs/pools.md. */
class ScriptEncryptedExpansion final : public Expansion
{
public:
    ScriptEncryptedExpansion (MainController* controller, const juce::File& folder, Type packing)
        : Expansion (controller, folder), type (packing)
    {
    }

    /** Packs the files of a plain expansion into the info file of that type, in the same folder. */
    static juce::Result encode (const Expansion& source, Type);

    /** Which of the two info files these bytes are; nothing if neither. */
    static std::optional<Type> identify (const juce::MemoryBlock& infoFile);

    /** Without the right key this fails, and the image pool serves nothing but the icon. */
    juce::Result initialise() override;

    Type getExpansionType() const override { return type; }

    /** Writes the packed user presets into their folder, over those of the same name. */
    juce::Result rebuildUserPresets() const;

private:
    juce::Result restorePools (const juce::ValueTree& packed);

    const Type type;
    juce::MemoryBlock userPresets;
};

/** Serves "Icon.png", which anybody may see, and nothing else. */
class PublicIconProvider final : public PoolBase::DataProvider
{
public:
    explicit PublicIconProvider (juce::MemoryBlock iconFile) : DataProvider (FileHandlerBase::Images), icon (std::move (iconFile)) {}

    std::unique_ptr<juce::InputStream> createEmbeddedStream (const PoolHelpers::Reference&) const override;
    std::uint32_t getChecksum (const PoolHelpers::Reference&) const override;

private:
    const juce::MemoryBlock icon;
};
} // namespace vexa
