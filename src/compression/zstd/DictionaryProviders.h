#pragma once

#include <juce_core/juce_core.h>

namespace zstd
{
/** The source of a trained dictionary. What is compressed with one can be expanded with that one only. */
template <typename = void>
class DictionaryProviderBase
{
public:
    virtual ~DictionaryProviderBase() = default;
    virtual juce::MemoryBlock createDictionary() const = 0;
};

template <typename = void>
struct NoDictionaryProvider final : DictionaryProviderBase<>
{
    juce::MemoryBlock createDictionary() const override { return {}; }
};
} // namespace zstd

namespace vexa
{
/** For the state of a processor tree. */
struct PresetDictionaryProvider final : zstd::DictionaryProviderBase<>
{
    juce::MemoryBlock createDictionary() const override;
};

/** For the tree of external files, which is mostly script text. */
struct JavascriptDictionaryProvider final : zstd::DictionaryProviderBase<>
{
    juce::MemoryBlock createDictionary() const override;
};

struct UserPresetDictionaryProvider final : zstd::DictionaryProviderBase<>
{
    juce::MemoryBlock createDictionary() const override;
};

struct SampleMapDictionaryProvider final : zstd::DictionaryProviderBase<>
{
    juce::MemoryBlock createDictionary() const override;
};
} // namespace vexa
