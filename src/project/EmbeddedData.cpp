#include "project/EmbeddedData.h"

// The assembler takes the megabytes in at once, where a compiler would labour over an array of them. Windows' object
// format has no stack of sections: there the data goes into its read-only section, and the code section follows again.
#ifdef _WIN32
#define HALVANE_DATA_SECTION ".section .rdata,\"dr\"\n"
#define HALVANE_CODE_SECTION ".text"
#define HALVANE_HIDDEN
#else
#define HALVANE_DATA_SECTION ".pushsection .rodata\n"
#define HALVANE_CODE_SECTION ".popsection"
#define HALVANE_HIDDEN __attribute__ ((visibility ("hidden")))
#endif

// clang-format off
#define HALVANE_EMBED(name) \
    asm (HALVANE_DATA_SECTION \
         ".balign 16\n" \
         "halvane" #name "Begin: .incbin \"" HALVANE_PACKED_FOLDER "/" #name ".dat\"\n" \
         "halvane" #name "End:\n" \
         HALVANE_CODE_SECTION); \
    extern "C" HALVANE_HIDDEN const std::byte halvane##name##Begin[], halvane##name##End[]; \
    std::span<const std::byte> project::embedded::get##name() noexcept { return { halvane##name##Begin, halvane##name##End }; }
// clang-format on

HALVANE_EMBED (AudioResources)
HALVANE_EMBED (ImageResources)
HALVANE_EMBED (SampleMapResources)
HALVANE_EMBED (MidiFilesResources)
HALVANE_EMBED (Preset)
