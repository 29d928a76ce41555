#include "pools/expansions/ScriptEncryptedExpansion.h"

#include "base/files/Decoding.h"
#include "base/files/SafeFiles.h"
#include "compression/zstd/ZCompressor.h"
#include "core/controller/MainController.h"
#include "core/services/presets/UserPresetFiles.h"
#include "pools/PoolCollection.h"
#include "pools/PoolWriter.h"
#include "pools/expansions/EncryptedCompressor.h"
#include "pools/expansions/ExpansionHandler.h"

namespace vexa
{
namespace
{
constexpr auto packedType = "Expansion", iconKey = "Icon", keyCheckKey = "KeyCheck", userPresetsKey = "UserPresets", iconName = "Icon.png";

constexpr std::array pooledKinds { FileHandlerBase::AudioFiles, FileHandlerBase::Images, FileHandlerBase::SampleMaps,
                                   FileHandlerBase::MidiFiles, FileHandlerBase::AdditionalSourceCode };

juce::Identifier getKey (FileHandlerBase::SubDirectories kind)
{
    return FileHandlerBase::getSubDirectoryName (kind).removeCharacters ("/");
}

juce::MemoryBlock getBytes (const juce::ValueTree& tree, const juce::Identifier& key)
{
    const auto* bytes = tree[key].getBinaryData();
    return bytes != nullptr ? *bytes : juce::MemoryBlock();
}

/** The name, enciphered. It tells a wrong key from damaged content. */
juce::MemoryBlock makeKeyCheck (const EncryptedCompressor& compressor, const juce::String& name)
{
    TextFileReference text;
    text.getFile() = name;

    juce::MemoryOutputStream check;
    compressor.write (check, text);
    return check.getMemoryBlock();
}

std::shared_ptr<EncryptedCompressor> createCompressor (const Expansion& expansion, Expansion::Type type)
{
    const auto key = expansion.getMainController()->getExpansionHandler().getEncryptionKey();
    return type == Expansion::Type::Encrypted ? EncryptedCompressor::create (key) : nullptr;
}
} // namespace

juce::Result ScriptEncryptedExpansion::encode (const Expansion& source, Type type)
{
    const auto compressor = createCompressor (source, type);

    if (source.getExpansionType() != Type::FileBased || type == Type::FileBased)
        return juce::Result::fail ("Only a file-based expansion can be encoded");

    if (type == Type::Encrypted && compressor == nullptr)
        return juce::Result::fail ("No encryption key has been set");

    juce::ValueTree packed (packedType, {}, { source.getData().tree.createCopy() });

    for (const auto kind : pooledKinds)
    {
        PoolWriter writer (compressor);
        juce::MemoryOutputStream pool;
        auto files = source.getFilesOfSubDirectory (kind);
        files.sort();

        for (const auto& file : files)
        {
            const auto path = file.getRelativePathFrom (source.getSubDirectory (kind)).replaceCharacter ('\\', '/');

            if (const auto result = writer.addFile (kind, source.getWildcard() + path, file); result.failed())
                return result;
        }

        if (! writer.writeTo (pool))
            return juce::Result::fail ("The pool of " + getSubDirectoryName (kind) + " can't be written");

        packed.setProperty (getKey (kind), pool.getMemoryBlock(), nullptr);
    }

    juce::MemoryBlock icon, presets;
    source.getSubDirectory (Images).getChildFile (iconName).loadFileAsData (icon);

    const auto collection = collectUserPresets (source.getSubDirectory (UserPresets));

    if (const auto result = zstd::ZCompressor<UserPresetDictionaryProvider>().compressValueTreeToMemoryBlock (collection, presets);
        result.failed())
        return result;

    packed.setProperty (iconKey, icon, nullptr).setProperty (userPresetsKey, presets, nullptr);

    if (compressor != nullptr)
        packed.setProperty (keyCheckKey, makeKeyCheck (*compressor, source.getName()), nullptr);

    const auto bytes = writeValueTree (packed);

    if (bytes.getSize() > maxDecodedSize)
        return juce::Result::fail ("The content is too large to be packed");

    return replaceFile (getInfoFile (source.getRootFolder(), type), bytes);
}

std::optional<Expansion::Type> ScriptEncryptedExpansion::identify (const juce::MemoryBlock& infoFile)
{
    const auto packed = readValueTree (infoFile);

    if (! packed.hasType (packedType))
        return {};

    return packed.hasProperty (keyCheckKey) ? Type::Encrypted : Type::Intermediate;
}

juce::Result ScriptEncryptedExpansion::initialise()
{
    juce::MemoryBlock bytes;
    getInfoFile (getRootFolder(), type).loadFileAsData (bytes);
    checkSubDirectories();

    const auto packed = readValueTree (bytes);
    auto result = setData (packed.getChildWithName (infoType).createCopy());

    if (result.wasOk())
        result = restorePools (packed);

    if (result.failed())
    {
        getPools().getImagePool().setDataProvider (std::make_unique<PublicIconProvider> (getBytes (packed, iconKey)));
        return result;
    }

    userPresets = getBytes (packed, userPresetsKey);

    // The expansion is of use without them, and the next start tries again.
    if (! getSubDirectory (UserPresets).isDirectory())
        rebuildUserPresets();

    return result;
}

juce::Result ScriptEncryptedExpansion::restorePools (const juce::ValueTree& packed)
{
    const auto compressor = createCompressor (*this, type);

    if (type == Type::Encrypted && (compressor == nullptr || makeKeyCheck (*compressor, getName()) != getBytes (packed, keyCheckKey)))
        return juce::Result::fail ("The encryption key doesn't match");

    for (const auto kind : pooledKinds)
    {
        auto provider = std::make_unique<PoolBase::DataProvider> (kind, compressor);

        if (const auto result = provider->restorePool (getBytes (packed, getKey (kind))); result.failed())
            return result;

        if (auto* pool = getPools().getPool (kind))
            pool->setDataProvider (std::move (provider));
    }

    return juce::Result::ok();
}

juce::Result ScriptEncryptedExpansion::rebuildUserPresets() const
{
    juce::ValueTree collection;
    const auto result = zstd::ZCompressor<UserPresetDictionaryProvider>().expandToValueTree (userPresets, collection);
    return result.wasOk() ? extractUserPresets (collection, getSubDirectory (UserPresets)) : result;
}

std::unique_ptr<juce::InputStream> PublicIconProvider::createEmbeddedStream (const PoolHelpers::Reference& reference) const
{
    return reference.getRelativePath().equalsIgnoreCase (iconName) && ! icon.isEmpty()
               ? std::make_unique<juce::MemoryInputStream> (icon, false)
               : nullptr;
}

std::uint32_t PublicIconProvider::getChecksum (const PoolHelpers::Reference& reference) const
{
    return createEmbeddedStream (reference) != nullptr ? PoolIndex::computeChecksum (icon.getData(), icon.getSize()) : 0;
}
} // namespace vexa
