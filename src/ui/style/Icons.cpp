/*
 * Turns a table of SVG path strings into paths that a caller can fill in one colour. createIcon()
 * searches the table by name and has the matching row build its path, while getIconDrawings()
 * exposes the same rows for listing. Each row's strokes are converted to outlines and joined with
 * its filled shapes, so the result needs no stroking when it is drawn. Nothing is cached and the
 * table is constant, so a call leaves no state behind.
 */
#include "ui/style/Icons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
namespace
{
// A circle of radius 10 about (12, 12), which the compiler joins to the string literal after it.
// It takes two half arcs, because an SVG arc that ends where it starts draws nothing. With the
// two-unit stroke it covers 1 to 23 on the grid. It closes its subpath, so whatever follows has to
// begin with its own M command.
#define VEXA_RING "M2 12A10 10 0 1 1 22 12A10 10 0 1 1 2 12Z"

// After the name, the first string is stroked and the second filled. The names are lookup keys:
// IconPathFactory entries refer to them, as "osc" does to "pitch", so a renamed row turns those
// entries into empty paths. The strings are not scaled to each other, so a row that uses both
// needs them on one grid. Some rows that are only filled leave the 24-unit grid, such as "star",
// which is about 347 wide; they rely on the caller to fit the path to an area, as
// PathFactory::scalePath() does.
constexpr IconDrawing drawings[] = {
    // Modules and chains
    { "midi", VEXA_RING "M6.5 13h.2M8 8.5h.2M11.9 6.5h.2M15.8 8.5h.2M17.3 13h.2" },
    { "gain", "", "M2 15v7h5v-7ZM9.5 9v13h5V9ZM17 2v20h5V2Z" },
    { "pitch", "M2 12C5 1 9 1 12 12S19 23 22 12" },
    { "fx", "M3 19V5h8M3 12h6M14 5l8 14M22 5l-8 14" },
    { "sample-start", "", "M3 3v18h3V3ZM9 3v18l13-9Z" },
    { "group-fade", "", "M4 2v2h16V2ZM5 5l7 7l7-7ZM12 12l-7 7h14ZM4 20v2h16v-2Z" },
    { "speaker", "M15 9q2.5 3 0 6M18.5 5.5q5 6.5 0 13", "M2 9v6h4l6 5V4L6 9Z" },
    { "fft", "", "M1 19v2h22v-2C19 19 19 11 16 11S13 18 10.5 18S8 2 6.5 2S4 19 1 19Z" },
    { "stereo", "M1 12A7 7 0 1 1 15 12A7 7 0 1 1 1 12ZM9 12A7 7 0 1 1 23 12A7 7 0 1 1 9 12Z" },
    { "cpu", "M6 6h12v12H6ZM8 2v4M12 2v4M16 2v4M8 18v4M12 18v4M16 18v4M2 8h4M2 12h4M2 16h4M18 8h4M18 12h4M18 16h4" },
    { "master-effects", "M3 3v9h18V3M9 3v9M15 3v9M12 12v10" },
    { "script", "M7 3Q4 3 4 7T1 12Q4 13 4 17T7 21M17 3Q20 3 20 7T23 12Q20 13 20 17T17 21M8.2 12h.2M11.9 12h.2M15.6 12h.2" },
    { "polyphonic-effects", "M8 8h.2M12 8h.2M16 8h.2M8 12h.2M12 12h.2M16 12h.2M8 16h.2M12 16h.2M16 16h.2" },
    { "voice-start-modulator", "M2 19h10V5h10", "M9 5a3 3 0 1 1 6 0a3 3 0 1 1 -6 0ZM9 19a3 3 0 1 1 6 0a3 3 0 1 1 -6 0Z" },
    { "time-variant-modulator", "M3 12C5 1 9 1 12 12S19 23 21 12",
      "M.5 12a2.5 2.5 0 1 1 5 0a2.5 2.5 0 1 1 -5 0ZM18.5 12a2.5 2.5 0 1 1 5 0a2.5 2.5 0 1 1 -5 0Z" },
    { "envelope", "M2 21L6 5h8Q15 19 22 21", "M3.5 5a2.5 2.5 0 1 1 5 0a2.5 2.5 0 1 1 -5 0ZM11.5 5a2.5 2.5 0 1 1 5 0a2.5 2.5 0 1 1 -5 0Z" },
    { "voice-manager", "M2 6h9M2 12h9M2 18h9M14 8l8 8M22 8l-8 8" },

    // Complex data
    { "table", "M2 2v20h20M6 18Q17 18 21 4" },
    { "sliderpack", "M3 21V13M7.5 21V5M12 21V10M16.5 21V3M21 21V15" },
    { "audiofile", "M2 11v2M6 7v10M10 3v18M14 8v8M18 5v14M22 11v2" },
    { "filter", "M2 10h8C13 10 13 5 15 5S19 14 22 20" },
    { "displaybuffer", "M2 4h20v16H2ZM5 12h2l3-4l4 8l3-4h2" },

    // Layout
    { "right", "", "M0 0l24 12L0 24Z" },
    { "pin", "M12 15v7", "M8 2v2h1v6l-4 5h14l-4-5V4h1V2Z" },
    { "stretch", "M2 12h20M7 7l-5 5l5 5M17 7l5 5l-5 5" },
    { "eye", "M2 12Q12 0 22 12Q12 24 2 12Z", "M9 12a3 3 0 1 0 6 0a3 3 0 1 0 -6 0Z" },
    { "columns", "M2 4h20v16H2ZM8.7 4v16M15.3 4v16" },
    { "rows", "M2 4h20v16H2ZM2 9.3h20M2 14.7h20" },
    { "tabs", "M2 20V4h9v5h11v11ZM14 5h6" },

    // Controls
    { "info", VEXA_RING "M12 11v6M11.9 7.3h.2" },
    { "warning", "M12 3L22 21H2ZM12 10v4M11.9 17.5h.2" },
    { "question", VEXA_RING "M9 9.5C9 5.5 15 5.5 15 9.5C15 12 12 11.5 12 14M11.9 17.5h.2" },
    { "error", VEXA_RING "M8.5 8.5l7 7M15.5 8.5l-7 7" },
    { "search", "M3 10A7 7 0 1 1 17 10A7 7 0 1 1 3 10ZM15 15l6 6" },
    { "cross", "M6 6l12 12M18 6L6 18" },
    { "add", "M12 4v16M4 12h16" },
    { "tick", "M5 13l5 5l9-12" },
    { "clock", VEXA_RING "M12 7v5l3.5 3.5" },
    { "breakpoint", "", "M5 12A7 7 0 1 1 19 12A7 7 0 1 1 5 12Z" },
    { "loop", "M11 16H6A4 4 0 0 1 6 8h6M13 8h5A4 4 0 0 1 18 16h-2M10 5l3 3l-3 3" },
    { "star", "",
      "M173.654 0L214.648 126.167H347.308L239.984 204.143L280.978 330.31L173.654 252.334L66.33 330.31L107.324 204.143L0 126.167H132.66Z" },
    { "star-outline", "M12 2l2.6 8H23l-6.8 5l2.6 8L12 18l-6.8 5l2.6-8L1 10h8.4Z" },
    { "up-down", "", "M0 10h20L10 0ZM0 15l10 10l10-10Z" },
    { "down", "", "M0 0l12 24L24 0Z" },
    { "plug", "", "M12 0L22.4 6V18L12 24L1.6 18V6ZM6.4 12a5.6 5.6 0 1 0 11.2 0a5.6 5.6 0 1 0 -11.2 0Z" },
    { "knob-pointer", "",
      "M0 17.7A17.7 17.7 0 1 1 35.4 17.7A17.7 17.7 0 0 1 30.22 30.22L29.2 23.2A12.7 12.7 0 1 0 23.2 29.2"
      "L30.22 30.22A17.7 17.7 0 0 1 0 17.7Z" },
    { "back", "M15 5l-7 7l7 7" },
    { "forward", "M9 5l7 7l-7 7" },
    { "home", "M4 11l8-7l8 7M6 10v10h12V10" },
    { "drag", "M12 3v18M3 12h18M9 6l3-3l3 3M9 18l3 3l3-3M6 9l-3 3l3 3M18 9l3 3l-3 3" },
    { "select", "M6 4h4M14 4h4M12 4v16M6 20h4M14 20h4" },
    { "sun", "M8 12a4 4 0 1 0 8 0a4 4 0 1 0 -8 0ZM12 2v3M12 19v3M2 12h3M19 12h3M5 5l2 2M17 17l2 2M5 19l2-2M17 7l2-2" },
    { "night", "M20 14A8 8 0 1 1 10 4A6 6 0 0 0 20 14Z" },
    { "book", "M4 5h6a2 2 0 0 1 2 2v13a2 2 0 0 0 -2-2H4ZM20 5h-6a2 2 0 0 0 -2 2v13a2 2 0 0 1 2-2h6Z" },
    { "rebuild", "M19 12A7 7 0 1 1 16 6.2M16 2v4.5h-4.5" },
    { "edit", "M4 20l1-5L16 4l4 4L9 19ZM14 6l4 4" },
    { "lock", "M6 11h12v9H6ZM9 11V8a3 3 0 0 1 6 0v3" },
    { "discussion", "M4 5h16v10H10l-4 4v-4H4Z" },

    // Node graph
    { "node-on", "M7 6.5A8 8 0 1 0 17 6.5M12 2v9" },
    { "node-fold", "M4 5h16M4 10h16M8 15l4 4l4-4" },
    { "node-delete", "M4 7h16M10 7V4h4v3M7 7l1 14h8l1-14M10.5 11v6M13.5 11v6" },
    { "node-move", "M12 3v18M3 12h18M9 6l3-3l3 3M9 18l3 3l3-3" },
    { "node-goto", "M4 12h14M13 6l6 6l-6 6" },
    { "node-parameter", "M4 7h16M4 17h16M8 4v6M16 14v6" },
    { "node-split", "M12 2v6L5 14v8M12 8l7 6v8" },
    { "node-freeze", "M12 2v20M3.3 7l17.4 10M3.3 17L20.7 7M9 3.5l3 2.5l3-2.5M9 20.5l3-2.5l3 2.5" },
    { "node-chain", "M12 2v3M7 5h10v5H7ZM12 10v4M7 14h10v5H7ZM12 19v3" },
    { "node-multi", "M6 2v20M12 2v20M18 2v20M3 12h18" },
    { "node-modchain", "M2 14C5 5 8 5 12 14S19 23 22 14M12 2v4" },
    { "node-midichain", "M3 5h18v14H3ZM7.5 5v8M12 5v8M16.5 5v8" },
    { "node-oversample2x", "M2 17L7 7l5 10l5-10l5 10" },
    { "node-oversample4x", "M2 17l2.5-10l2.5 10l2.5-10l2.5 10l2.5-10l2.5 10l2.5-10l2.5 10" },
    { "node-oversample8x", "M3 7v10M6 7v10M9 7v10M12 7v10M15 7v10M18 7v10M21 7v10" },
    { "node-clipboard", "M6 4h12v17H6ZM9.5 2h5v4h-5Z" },
    { "node-new", "M3 3h18v18H3ZM12 7v10M7 12h10" },
    { "node-old", "M3 3h18v18H3ZM7 12h10" },
    { "node-clone", "M3 8h13v13H3ZM8 3h13v13" },
    { "node-fix", "M4 4h16v16H4ZM4 12h16M12 4v16" },
    { "node-frame", "M5 3v18M19 3v18M5 8h14M5 16h14" },
    { "node-probe", "M12 2v7M8 9h8l-2 13h-4Z" },
    { "node-range", "M3 12h18M6 7v10M18 7v10" },
    { "node-unscaled", "M4 20L20 4M4 4h6M14 20h6" },
    { "node-refuse", VEXA_RING "M5 5l14 14" },
    { "node-unnormalised", "M4 3v18h17M8 16l11-11" },
    { "node-swap-orientation", "M4 8h14M14 4l4 4l-4 4M20 16H6M10 12l-4 4l4 4" },
    { "node-tempo", "M7 21h10L14 3h-4ZM12 15l6-9M9 17h6" },
    { "node-transport-start", "", "M6 4l14 8l-14 8Z" },
    { "node-transport-stop", "", "M5 5h14v14H5Z" },
    { "node-duplicate", "M4 4h11v11H4ZM9 9h11v11H9Z" },
    { "node-clones", "M3 10h11v11H3ZM7 6h11v11M11 2h11v11" },
    { "network-goto", "M5 19L19 5M9 5h10v10" },
    { "network-signal", "M2 12h4l3-7l6 14l3-7h4" },
    { "network-cables", "M4 4C4 14 20 10 20 20", "M2 2h4v4H2ZM18 18h4v4h-4Z" },
    { "network-profile", "M3 21V13M8 21V8M13 21V11M18 21V4" },
    { "network-zoom", "M3 10A7 7 0 1 1 17 10A7 7 0 1 1 3 10ZM15 15l6 6M7 10h6M10 7v6" },
    { "network-colour", VEXA_RING "M12 2v20M2 12h20" },
    { "network-bypass", "M2 12h5M17 12h5M7 12l9-6" },
    { "network-undo", "M9 14L4 9l5-5M4 9h11a5 5 0 0 1 0 10h-3" },
    { "network-redo", "M15 14l5-5l-5-5M20 9H9a5 5 0 0 0 0 10h3" },
    { "network-export", "M12 15V3M7 8l5-5l5 5M4 14v7h16v-7" },
    { "network-save", "M4 3h13l3 3v15H4ZM8 3v6h8V3M8 14h8v7H8Z" },
    { "network-eject", "M4 15L12 5l8 10ZM4 19h16" },
    { "network-debug", "M8 8h8v11H8ZM4 12h4M16 12h4M5 6l3 2M19 6l-3 2M5 19l3-2M19 19l-3-2" },
    { "network-wrap", "M8 4H4v16h4M16 4h4v16h-4" },
    { "network-surround", "M3 12h4M17 12h4M8 6h8v12H8Z" },
    { "network-list", "M4 6h16M4 12h16M4 18h16" },

    // Global routing
    { "routing-goto", "M14 4h6v6M20 4l-9 9M18 14v6H4V6h6" },
    { "routing-new", VEXA_RING "M12 7v10M7 12h10" },
    { "routing-debug", "M3 6h10M3 11h6M3 16h5M11 14a4 4 0 1 0 8 0a4 4 0 1 0 -8 0ZM18 17l4 4" },
    { "routing-cable", "M2 12h5M13 9h5M13 15h5", "M7 7h6v10H7Z" },
};

#undef VEXA_RING
} // namespace

// Parses both strings anew on each call and returns the path in the row's own units, neither
// centred nor scaled.
juce::Path IconDrawing::toPath() const
{
    juce::Path path;
    // The round ends make dots out of the tiny "h.2" marks: "M8 8h.2" runs from 8 to 8.2, and a
    // cap of radius 1 at each end makes it a spot from 7 to 9.2. With butt ends it would be a
    // sliver 0.2 wide. The width is in grid units, so it grows and shrinks with the icon.
    const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    // The stroker clears its target first, so this has to come before the shapes are added. The
    // accuracy of 16 splits curves finely enough for them to stay smooth when the icon is scaled
    // up.
    stroke.createStrokedPath (path, juce::Drawable::parseSVGPath (lines), {}, 16.0f);
    // Lines and shapes now share one path with non-zero winding, which is why direction matters:
    // where two outlines run opposite ways, their windings cancel and leave a hole. "plug" uses
    // this within its own shapes, with a clockwise hexagon around an anticlockwise circle that is
    // cut out of it.
    path.addPath (juce::Drawable::parseSVGPath (shapes));
    return path;
}

// The span refers to the static table, so it stays valid after the call and lists the rows in
// table order.
std::span<const IconDrawing> getIconDrawings() noexcept { return drawings; }

// The match is exact and case-sensitive. A hit parses and strokes the row again, so code that
// repaints often can keep the path instead of asking for it each time.
juce::Path createIcon (juce::StringRef name)
{
    // The first match wins, so a second row with the same name could not be reached from here.
    for (const auto& drawing : drawings)
        if (name == juce::StringRef (drawing.name))
            return drawing.toPath();

    // IconPathFactory::createPath() relies on this for names it does not know.
    return {};
}
} // namespace vexa
