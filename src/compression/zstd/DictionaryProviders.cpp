/*
 * Copies the dictionaries built into the program into memory blocks. Each call makes a new block
 * that belongs to the caller, so a compressor holds its dictionary independently of the provider.
 */
#include "compression/zstd/DictionaryProviders.h"

#include <VexaDictionaries.h>

namespace vexa
{
using namespace vexa_dictionaries;

juce::MemoryBlock PresetDictionaryProvider::createDictionary() const { return { Preset_dict, Preset_dictSize }; }
juce::MemoryBlock JavascriptDictionaryProvider::createDictionary() const { return { Javascript_dict, Javascript_dictSize }; }
juce::MemoryBlock UserPresetDictionaryProvider::createDictionary() const { return { UserPreset_dict, UserPreset_dictSize }; }
juce::MemoryBlock SampleMapDictionaryProvider::createDictionary() const { return { SampleMap_dict, SampleMap_dictSize }; }
} // namespace vexa
