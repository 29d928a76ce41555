#include "project/EmbeddedData.h"

// The assembler takes the megabytes in at once, where a compiler would labour over an array of them.
// clang-format off
#define HALVANE_EMBED(name) \
    asm (".pushsection .rodata\n" \
         ".balign 16\n" \
         "halvane" #name "Begin: .incbin \"" HALVANE_PACKED_FOLDER "/" #name ".dat\"\n" \
         "halvane" #name "End:\n" \
         ".popsection"); \
    extern "C" __attribute__ ((visibility ("hidden"))) const std::byte halvane##name##Begin[], halvane##name##End[]; \
    std::span<const std::byte> project::embedded::get##name() noexcept { return { halvane##name##Begin, halvane##name##End }; }
// clang-format on

HALVANE_EMBED (AudioResources)
HALVANE_EMBED (ImageResources)
HALVANE_EMBED (SampleMapResources)
HALVANE_EMBED (MidiFilesResources)
HALVANE_EMBED (Preset)
