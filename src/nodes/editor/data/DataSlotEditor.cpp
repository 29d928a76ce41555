/*
 * Shows and edits the data object bound to a node's slot, and lets the user pick which object that
 * is. complex_ui_laf paints the inner editors in the node's colour; slot_editor frames one such
 * editor with a slot button and an optional drag strip. initialise() must follow construction, as
 * it creates the children and sets the size. When the slot is bound to another object,
 * sourceHasChanged() posts to the message thread, where setInnerEditor() swaps the inner editor. A
 * click on the button goes through createSlotMenu() to performSlotMenuResult(), which writes the
 * slot's "Index" under the network lock.
 */
#include "nodes/editor/data/DataSlotEditor.h"

#include "nodes/editor/EditorServices.h"
#include "nodes/editor/ModulationSourceBaseComponent.h"
#include "nodes/editor/NodeComponent.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/graph/node/NodeBase.h"
#include "base/async/Prompts.h"
#include "core/controller/MainController.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/JSONEditor.h"
#include "ui/style/Fonts.h"
#include "ui/widgets/ComponentTree.h"
#include "ui/widgets/audio/XYZMultiChannelAudioBufferEditor.h"

namespace nodalis::data::ui::pimpl
{
using Type = plyx::ExternalData::DataType;

//==============================================================================
juce::Colour complex_ui_laf::getNodeColour (const juce::Component* c)
{
    // A light grey stands in when there is no component, and is handed to the search as its
    // fallback otherwise, so callers may pass the result of a failed cast.
    const juce::Colour fallback (0xffdadada);
    return c != nullptr ? findNodeColourOf (*c, fallback) : fallback;
}

void complex_ui_laf::drawBox (juce::Graphics& g, juce::Rectangle<float> area) { drawDarkBackground (g, area, false); }

void complex_ui_laf::drawTableBackground (juce::Graphics& g, vexa::TableEditor&, juce::Rectangle<float> area, double)
{
    drawBox (g, area);
}

namespace
{
/** One physical pixel, in the context's units. */
float physicalPixel (juce::Graphics& g)
{
    // A scale factor of 2 gives 0.5 units per pixel. A factor of 0 would give infinity, so results
    // that are not finite and positive fall back to 1 and callers can divide by this value.
    const auto p = 1.0f / g.getInternalContext().getPhysicalPixelScaleFactor();
    return std::isfinite (p) && p > 0.0f ? p : 1.0f;
}

// Moves a coordinate to the nearest physical pixel edge, so that a line one pixel wide is not
// smeared over two: with p = 0.5, 10.3 becomes round (20.6) * 0.5 = 10.5.
float snapped (float x, float p) { return std::round (x / p) * p; }

void strokeDashed (juce::Graphics& g, const juce::Path& path, float p)
{
    juce::Path dashed;
    // Dash, gap and thickness are multiples of p, so the pattern looks the same on screen at any
    // zoom. At p = 0.5 the dashes are 2 units long and the line is 1 unit thick.
    const float dashes[] = { 4.0f * p, 4.0f * p };
    juce::PathStrokeType (2.0f * p).createDashedStroke (dashed, path, dashes, 2);
    g.fillPath (dashed);
}
} // namespace

void complex_ui_laf::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool, bool isButtonDown)
{
    const auto t = getNodeColour (&b).withBrightness (isButtonDown ? 1.0f : 0.6f);
    const juce::Rectangle<float> box (3.0f, 3.0f, (float) juce::jmax (b.getWidth() - 6, 0), (float) juce::jmax (b.getHeight() - 6, 0));
    // Half the height as the corner radius gives the button fully round ends.
    const auto corner = box.getHeight() / 2.0f;

    g.setFont (vexa::fonts::bold (14.0f));
    g.setColour (t);

    if (b.getToggleState())
    {
        g.fillRoundedRectangle (box, corner);
        // On the filled shape the text needs a contrasting colour; in the outlined state it keeps
        // the colour of the outline.
        g.setColour (t.contrasting (1.0f));
    }
    else
        g.drawRoundedRectangle (box, corner, 2.0f);

    g.drawText (b.getButtonText(), box, juce::Justification::centred, true);
}

void complex_ui_laf::drawTablePath (juce::Graphics& g, vexa::TableEditor& editor, const juce::Path& path, juce::Rectangle<float> area, float)
{
    const auto p = physicalPixel (g);

    // Grid lines at the quarters of the area: a width of 200 puts them 50, 100, 150 and 200 from
    // its left edge.
    for (int i = 1; i <= 4; ++i)
    {
        g.fillRect (juce::Rectangle<float> (snapped (area.getX() + area.getWidth() * (float) i / 4.0f, p), area.getY(), p, area.getHeight()));
        g.fillRect (juce::Rectangle<float> (area.getX(), snapped (area.getY() + area.getHeight() * (float) i / 4.0f, p), area.getWidth(), p));
    }

    const auto b = getNodeColour (&editor).withBrightness (1.0f);
    // The curve has an opacity of 0.8 at rest, 0.9 under the mouse and 1.0 while a button is also
    // held. The argument true counts the editor's child components as well.
    auto alpha = 0.8f;

    if (editor.isMouseOver (true))
        alpha += 0.1f;

    if (editor.isMouseButtonDown (true))
        alpha += 0.1f;

    g.setColour (b.withAlpha (alpha));
    strokeDashed (g, path, p);

    // Only the part left of where a lookup table is read is drawn bold.
    if (dynamic_cast<vexa::SampleLookupTable*> (editor.getTable()) != nullptr)
    {
        // The clip has to be undone after this block, or the hover fill below would be cut off at
        // the display position too.
        const juce::Graphics::ScopedSaveState state (g);
        const auto q = juce::jlimit (0.0f, 1.0f, editor.getDisplayPosition());
        // For an area 400 wide starting at 0, a display position of 0.25 gives x = 100, and the
        // 300 pixels to its right are clipped away before the bold stroke.
        const auto x = area.getX() + juce::jmin (area.getWidth(), area.getWidth() * q);
        g.excludeClipRegion (juce::Rectangle<float> (x, area.getY(), area.getRight() - x, area.getHeight()).getSmallestIntegerContainer());
        g.setColour (b.withAlpha ((juce::uint8) 0xe6));
        g.strokePath (path, juce::PathStrokeType (3.0f * p));
    }

    // The column of the segment under the mouse: a faint fill below its part of the curve.
    if (const auto range = editor.getHoverArea(); ! range.isEmpty())
    {
        const juce::Graphics::ScopedSaveState state (g);
        // Works on a copy, since the path is const: a line to the bottom right corner and the
        // closing line back to the start turn the curve into a fillable shape.
        auto below = path;
        below.lineTo ((float) editor.getWidth(), (float) editor.getHeight());
        below.closeSubPath();
        // The two exclusions remove what lies left and right of the hovered column, so the fill of
        // the whole shape shows inside it only.
        g.excludeClipRegion (editor.getLocalBounds().withRight (range.getX()));
        g.excludeClipRegion (editor.getLocalBounds().withLeft (range.getRight()));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x08));
        g.fillPath (below);
    }
}

void complex_ui_laf::drawTablePoint (juce::Graphics& g, vexa::TableEditor& editor, juce::Rectangle<float> area, bool isEdge, bool isHover,
                                     bool isDragged)
{
    const auto p = physicalPixel (g);
    // With no button held the value is multiplied by 0.9: 0.81 at rest, 0.9 under the mouse, and
    // the full 1.0 only when the mouse is over the editor with a button down.
    auto brightness = editor.isMouseOver (true) ? 1.0f : 0.9f;

    if (! editor.isMouseButtonDown (true))
        brightness *= 0.9f;

    const auto colour = getNodeColour (&editor).withBrightness (brightness);
    // Edge points are drawn larger, 15 against 10 units, but no point is wider than the area it
    // was given.
    const auto size = juce::jmin (isEdge ? 15.0f : 10.0f, area.getWidth());
    const auto box = area.withSizeKeepingCentre (size, size);

    g.setColour (colour);
    g.drawRoundedRectangle (box, 3.0f * p, p);

    if (isHover || isDragged)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0xb2));
        g.fillRoundedRectangle (box, 3.0f * p);
    }
}

void complex_ui_laf::drawTableRuler (juce::Graphics& g, vexa::TableEditor& editor, juce::Rectangle<float>, float, double rulerPosition)
{
    const auto p = physicalPixel (g);
    const auto h = (float) editor.getHeight();
    // The left edge of a faint band 20 units wide, centred on the ruler. An editor 400 wide at
    // position 0.5 gives a band from 190 to 210 and the line at 200.
    const auto x = (float) editor.getWidth() * (float) rulerPosition - 10.0f;

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x05));
    g.fillRect (juce::Rectangle<float> (x, 0.0f, 20.0f, h));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xb2));
    g.fillRect (juce::Rectangle<float> (snapped (x + 10.0f, p), 0.0f, p, h));
}

void complex_ui_laf::drawPointValueLabel (juce::Graphics& g, vexa::TableEditor& editor, const juce::Font& font, const juce::String& text,
                                          juce::Rectangle<int> box)
{
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x66));
    g.fillRoundedRectangle (box.toFloat(), (float) (box.getHeight() / 2));
    g.setColour (getNodeColour (&editor));
    g.setFont (font);
    g.drawText (text, box, juce::Justification::centred, true);
}

void complex_ui_laf::drawThumbnailBackground (juce::Graphics& g, vexa::VexaAudioThumbnail&, bool, juce::Rectangle<int> area)
{
    const auto p = physicalPixel (g);
    const auto a = area.toFloat();
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
    // The edges are snapped one by one rather than as position plus size, so both ends of the
    // rectangle land on pixel edges.
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (snapped (a.getX(), p), snapped (a.getY(), p), snapped (a.getRight(), p),
                                                            snapped (a.getBottom(), p)));
    g.drawRect (a, 2.0f);
}

void complex_ui_laf::drawThumbnailPath (juce::Graphics& g, vexa::VexaAudioThumbnail& thumbnail, bool areaIsEnabled, const juce::Path& path)
{
    const auto p = physicalPixel (g);
    const auto b = getNodeColour (&thumbnail).withBrightness (1.0f);

    g.setColour (b.withAlpha ((juce::uint8) (areaIsEnabled ? 0x4c : 0x1a)));
    g.fillPath (path);

    // An enabled area gets a stronger fill and a solid line one pixel thick; a disabled one gets a
    // weaker fill and the dashed line, so the two differ by more than brightness.
    if (areaIsEnabled)
    {
        g.setColour (b.withAlpha ((juce::uint8) 0xff));
        g.strokePath (path, juce::PathStrokeType (p));
    }
    else
    {
        g.setColour (b.withAlpha ((juce::uint8) 0x66));
        strokeDashed (g, path, p);
    }
}

void complex_ui_laf::drawThumbnailText (juce::Graphics& g, vexa::VexaAudioThumbnail& thumbnail, const juce::String& text,
                                        juce::Rectangle<float> area)
{
    // Sizes are divided by the zoom, so the label does not grow on screen when zoomed in: at a
    // scale of 2 the font is 7 units, which is 14 on screen. Below a scale of 1 it shrinks along
    // with the view.
    const auto z = juce::jmax (juce::Component::getApproximateScaleFactorForComponent (&thumbnail), 1.0f);
    juce::Rectangle<float> box (area.getWidth() / z, (area.getHeight() + 5.0f) / z);

    // Texts that begin with "Drop" are centred in the area; others sit at the top, with their box
    // ending 10 units before the right edge.
    if (text.startsWith ("Drop"))
        box = box.withCentre (area.getCentre());
    else
        box = box.withPosition ((float) thumbnail.getWidth() - 10.0f - box.getWidth(), area.getY());

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
    g.fillRoundedRectangle (box, box.getHeight() / 2.0f);
    g.setColour (getNodeColour (&thumbnail).withBrightness (1.0f));
    g.setFont (vexa::fonts::bold (14.0f / z));
    g.drawText (text, box, juce::Justification::centred, true);
}

void complex_ui_laf::drawFilterBackground (juce::Graphics& g, vexa::FilterGraph& fg)
{
    drawBox (g, fg.getLocalBounds().toFloat());
}

void complex_ui_laf::drawInsidePath (juce::Graphics& g, const juce::Component& c, const juce::Path& p, juce::Colour stroke, float thickness)
{
    juce::Graphics::ScopedSaveState ss (g);
    // Each strip is 4 wide but starts 2 outside the component, so 2 pixels along each inner edge
    // are masked. A component of 100 by 50 keeps x from 2 to 98 and y from 2 to 48, which hides
    // the parts of an outline that run along the border. The saved state restores the clip on
    // return.
    auto b = c.getLocalBounds().expanded (2);
    g.excludeClipRegion (b.removeFromLeft (4));
    g.excludeClipRegion (b.removeFromRight (4));
    g.excludeClipRegion (b.removeFromTop (4));
    g.excludeClipRegion (b.removeFromBottom (4));
    g.setColour (getNodeColour (&c).withAlpha ((juce::uint8) 0x1a));
    g.fillPath (p);
    g.setColour (stroke);
    g.strokePath (p, juce::PathStrokeType (thickness));
}

void complex_ui_laf::drawFilterPath (juce::Graphics& g, vexa::FilterGraph& fg, const juce::Path& response)
{
    drawInsidePath (g, fg, response, getNodeColour (&fg).withAlpha ((juce::uint8) 0xff), 1.5f);
}

void complex_ui_laf::drawFilterGridLines (juce::Graphics& g, vexa::FilterGraph& fg, const juce::Path& grid)
{
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0d));
    // One unit divided by the zoom keeps the grid one pixel thin on screen. The lower bound of
    // 0.01 prevents a division by zero and limits the thickness to 100.
    g.strokePath (grid, juce::PathStrokeType (1.0f / juce::jmax (0.01f, juce::Component::getApproximateScaleFactorForComponent (&fg))));
}

void complex_ui_laf::drawAnalyserBackground (juce::Graphics& g, vexa::RingBufferComponentBase&, juce::Rectangle<float> area)
{
    drawBox (g, area);
}

void complex_ui_laf::drawAnalyserPath (juce::Graphics& g, vexa::RingBufferComponentBase& display, const juce::Path& p)
{
    // The display interface is not itself a component, so the cast supplies the bounds and colour
    // that drawInsidePath() needs; without a component nothing is drawn.
    if (auto* c = dynamic_cast<juce::Component*> (&display))
        drawInsidePath (g, *c, p, getNodeColour (c), 1.0f);
}

void complex_ui_laf::drawGonioMeterDots (juce::Graphics& g, vexa::RingBufferComponentBase& display, const juce::RectangleList<float>& dots,
                                         int index)
{
    static constexpr float alphas[] = { 1.0f, 0.5f, 0.25f, 0.125f, 0.075f, 0.03f };
    // Higher indices are fainter, and those past the end of the table use its last value, 0.03. A
    // failed cast passes null, for which getNodeColour() returns its grey.
    g.setColour (getNodeColour (dynamic_cast<juce::Component*> (&display)).withAlpha (alphas[juce::jlimit (0, 5, index)]));
    g.fillRectList (dots);
}

void complex_ui_laf::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                       juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Other slider styles are left undrawn by this method.
    if (style != juce::Slider::LinearBarVertical)
        return;

    const auto m = 6.0f * physicalPixel (g);
    const auto h = (float) height;
    const auto range = slider.getRange();
    // An empty range counts as 0 instead of dividing by zero.
    const auto proportion = range.getLength() > 0.0 ? (slider.getValue() - range.getStart()) / range.getLength() : 0.0;
    // Applies the slider's skew to the linear proportion, so the bar stands where a skewed slider
    // shows its value rather than at its plain share of the range.
    const auto f = (float) std::pow (juce::jlimit (0.0, 1.0, proportion), slider.getSkewFactor());
    // The top of the bar, which is m high. With h = 106 and m = 6, f = 1 gives 6, f = 0.5 gives
    // 56, and f = 0 would give 106 but is held at 100, so the bar stays visible at the minimum.
    const auto y = juce::jmin (h - (h - m) * f, h - m);
    const auto b = getNodeColour (&slider).withBrightness (1.0f);

    g.setColour (b.withAlpha ((juce::uint8) 0xff));
    g.fillRoundedRectangle ({ 3.0f, y, juce::jmax ((float) width + 1.0f - 6.0f, 0.0f), m }, m / 2.0f);
    g.setColour (b.withAlpha ((juce::uint8) 0x0d));
    g.fillRect (juce::Rectangle<float> (m, y + m, juce::jmax ((float) width + 1.0f - 2.0f * m, 0.0f), juce::jmax (h - (y + m), 0.0f)));
}

void complex_ui_laf::drawSliderPackBackground (juce::Graphics& g, vexa::SliderPack& pack)
{
    drawBox (g, pack.getLocalBounds().toFloat());
    const auto n = pack.getNumSliders();

    // The slider width below divides by this count.
    if (n <= 0)
        return;

    const auto p = physicalPixel (g);
    const auto w = (float) pack.getWidth() / (float) n;

    for (int k = 0;; ++k)
    {
        const auto x = -1.0f + (float) k * w;

        // Ends the loop before a line would reach the right border. With a width of 100 and 4
        // sliders the lines stand at -1, 24, 49 and 74, and 99 stops it. A width of 0 stops it at
        // the first step, since -1 is already past -2.
        if (x >= (float) pack.getWidth() - 2.0f)
            break;

        g.fillRect (juce::Rectangle<float> (snapped (x, p), 0.0f, p, (float) pack.getHeight()));
    }
}

void complex_ui_laf::drawSliderPackFlashOverlay (juce::Graphics& g, vexa::SliderPack& pack, int, juce::Rectangle<int> bounds, float intensity)
{
    // The flash spans the full height of the pack, with only the column taken from the slider's
    // bounds, and reaches an opacity of 0.1 at an intensity of 1.
    g.setColour (juce::Colours::white.withAlpha (0.1f * intensity));
    g.fillRect (bounds.getX(), 0, bounds.getWidth(), pack.getHeight());
}

void complex_ui_laf::drawAhdsrBackground (juce::Graphics& g, vexa::AhdsrGraph& graph)
{
    drawBox (g, graph.getLocalBounds().toFloat());
}

void complex_ui_laf::drawAhdsrPath (juce::Graphics& g, vexa::AhdsrGraph& graph, const juce::Path& p, bool isActive)
{
    // An active path gets just a faint fill with no stroke; others get the fill and outline of
    // drawInsidePath(), with the border masked.
    if (isActive)
    {
        g.setColour (getNodeColour (&graph).withAlpha ((juce::uint8) 0x0d));
        g.fillPath (p);
    }
    else
        drawInsidePath (g, graph, p, getNodeColour (&graph), 1.0f);
}

void complex_ui_laf::drawAhdsrBall (juce::Graphics& g, vexa::AhdsrGraph& graph, juce::Point<float> position)
{
    g.setColour (getNodeColour (&graph).withAlpha ((juce::uint8) 0xff));
    g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (position));
}

void complex_ui_laf::drawAnalyserGrid (juce::Graphics& g, vexa::RingBufferComponentBase& display, const juce::Path& grid)
{
    auto* c = dynamic_cast<juce::Component*> (&display);
    // A display that is not a component is drawn as if unscaled.
    const auto s = c != nullptr ? juce::Component::getApproximateScaleFactorForComponent (c) : 1.0f;
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0d));
    g.strokePath (grid, juce::PathStrokeType (1.0f / juce::jmax (0.01f, s)));
}

//==============================================================================
editor_base::editor_base (data::pimpl::dynamic_base* slot, vexa::PooledUIUpdater* updater)
    : NodalisExtraComponent (slot, updater), watchedSlot (slot)
{
    if (slot != nullptr)
        slot->getSourceWatcher().addSourceListener (this);
}

editor_base::~editor_base()
{
    // The slot is asked for again through watchedSlot and may be null by now, in which case there
    // is no list left to leave.
    if (auto* slot = watchedSlot.get())
        slot->getSourceWatcher().removeSourceListener (this);

    startOrStop (false);
}

namespace
{
std::unique_ptr<juce::Component> createPropertyEditor (vexa::SimpleRingBuffer& rb)
{
    // The editor works on a copy of the properties, so typing changes nothing until the apply
    // callback runs. A buffer without a property object shows an empty one.
    auto* object = new juce::DynamicObject();
    vexa::SimpleRingBuffer::PropertyObject::Ptr properties = rb.getPropertyObject();

    if (properties != nullptr)
        for (const auto& id : properties->getPropertyIds())
            object->setProperty (id, properties->getProperty (id));

    auto editor = std::make_unique<vexa::JSONEditor> (juce::var (object));
    editor->setEditable (true);
    editor->setSize (500, 400);
    editor->setApplyCallback (
        [properties] (const juce::var& v)
        {
            auto* applied = v.getDynamicObject();

            // Applied text that is not a JSON object is ignored; otherwise each property in it is
            // written back one by one, and properties the user removed keep their old values.
            if (properties == nullptr || applied == nullptr)
                return;

            for (const auto& nv : applied->getProperties())
                properties->setProperty (nv.name, nv.value);
        });

    return editor;
}
} // namespace

juce::Component* editor_base::showProperties (vexa::SimpleRingBuffer& rb, juce::Component* attachedTo)
{
    auto* tile = vexa::findParentFloatingTile (attachedTo);

    if (tile == nullptr)
        return nullptr;

    auto editor = createPropertyEditor (rb);
    // Taken before the move, after which the local pointer is empty; the caller gets a plain
    // pointer to a popup it does not own.
    auto* shown = editor.get();
    // The popup is anchored at the middle of the component's bottom edge.
    tile->showComponentInRootPopup (std::move (editor), attachedTo, { attachedTo->getWidth() / 2, attachedTo->getHeight() });
    return shown;
}

//==============================================================================
juce::String slot_editor::getKindName (Type type)
{
    // The names serve twice: as the icon name of the slot button and inside the menu texts, such
    // as "External Table Slot #1".
    switch (type)
    {
        case Type::Table: return "Table";
        case Type::SliderPack: return "SliderPack";
        case Type::AudioFile: return "AudioFile";
        case Type::Filter: return "Filter";
        case Type::DisplayBuffer: return "DisplayBuffer";
        case Type::ConstantLookup: return "ConstantLookup";
        case Type::None:
        default: return {};
    }
}

namespace
{
juce::String buttonNameFor (data::pimpl::dynamic_base* slot)
{
    if (slot == nullptr)
        return {};

    // The icon factory finds the icon whatever the case of its name.
    return slot_editor::getKindName (plyx::ExternalData::getDataTypeOf (slot->getCurrentlyUsedData()));
}
} // namespace

slot_editor::slot_editor (data::pimpl::dynamic_base* slot, vexa::PooledUIUpdater* u, bool dragArea, bool isDisplayBuffer)
    : editor_base (slot, u), slotButton (buttonNameFor (slot), this, iconFactory), updater (u), hasDragArea (dragArea),
      displayBuffer (isDisplayBuffer)
{
    // The weak reference is created here so that sourceHasChanged(), which may run on another
    // thread, only has to copy it.
    self = this;
}

void slot_editor::initialise()
{
    addAndMakeVisible (slotButton);
    refreshSlotButton();

    auto* slot = getObject();
    currentData = slot != nullptr ? slot->getCurrentlyUsedData() : nullptr;

    // A slot without an object leaves the inner editor out; the slot button and the drag strip
    // appear all the same.
    if (auto* d = currentData.get())
        setInnerEditor (*d);

    if (hasDragArea)
    {
        dragArea = std::make_unique<ModulationSourceBaseComponent> (updater);
        addAndMakeVisible (*dragArea);
    }

    // The default size, which an inner editor with a defined size replaces. The bounds are set
    // last, so that the resulting resized() finds the children in place.
    juce::Rectangle<int> size (512, 130);

    if (auto* defined = dynamic_cast<vexa::ComponentWithDefinedSize*> (dataEditor.get()))
        size = defined->getFixedBounds();

    setBounds (getX(), getY(), size.getWidth(), size.getHeight());
}

slot_editor::~slot_editor()
{
    // Cleared first, so that calls still posted by sourceHasChanged() or an open menu find a null
    // reference instead of an editor that is being taken apart.
    masterReference.clear();
    dragArea = nullptr;
    dataEditor = nullptr;
}

void slot_editor::setInnerEditor (vexa::ComplexDataUIBase& d)
{
    auto newEditor = createInnerEditor (d);

    // If no editor can be made for the object, the previous one stays.
    if (newEditor == nullptr)
        return;

    if (auto* eb = dynamic_cast<vexa::ComplexDataUIBase::EditorBase*> (newEditor.get()))
    {
        eb->setEditedObject (&d);
        eb->setEditorLookAndFeel (new complex_ui_laf(), true);
    }

    // The object gets this editor's updater only if it has none yet, so an object shared between
    // editors keeps the one it was given first.
    if (updater != nullptr && d.getUpdater().getGlobalUIUpdater() == nullptr)
        d.setGlobalUIUpdater (updater);

    // Deletes the previous inner editor, which takes itself out of this component. The new one
    // already has its object and look and feel when it becomes visible.
    dataEditor = std::move (newEditor);
    addAndMakeVisible (*dataEditor);
    refreshSlotButton();

    // During initialise() there is usually no size yet, and its setBounds() does the layout; a
    // later swap keeps the bounds, so the new editor has to be laid out here.
    if (getWidth() > 0 && getHeight() > 0)
    {
        resized();
        repaint();
    }
}

void slot_editor::sourceHasChanged (vexa::ComplexDataUIBase*, vexa::ComplexDataUIBase* newSource)
{
    // Any thread may rebind the slot: the new object is only taken up on the message thread, and kept until then.
    juce::MessageManager::callAsync (
        [weak = self, source = vexa::ComplexDataUIBase::Ptr (newSource)]
        {
            if (auto* e = weak.get())
            {
                e->currentData = source.get();
                e->rebuildEditor();
            }
        });
}

void slot_editor::rebuildEditor()
{
    // Without a new object the old inner editor stays on screen.
    if (auto* d = currentData.get())
        setInnerEditor (*d);
}

void slot_editor::refreshSlotButton()
{
    auto* slot = getObject();
    // An index of -1 stands for the embedded data; any other value refers to an external slot and
    // lights the button.
    const bool shared = slot != nullptr && slot->getIndex() != -1;

    if (slotButton.getToggleState() != shared)
        slotButton.setToggleStateAndUpdateIcon (shared);
}

void slot_editor::resized()
{
    auto area = getLocalBounds();
    const auto w = area.getWidth(), h = area.getHeight();

    // With a drag area, the bottom 28 pixels hold it and the button, and 10 more stay free above.
    // At 512 by 130 the button is 22 by 22 at (487, 105), and the inner editor gets 130 - 28 - 10
    // - 3 = 89 pixels of height.
    if (dragArea != nullptr && dragArea->isVisible())
    {
        auto strip = area.removeFromBottom (juce::jmin (h, 28));
        slotButton.setBounds (strip.removeFromRight (juce::jmin (w, 28)).reduced (3));

        if (dynamic_cast<ModulationSourceBaseComponent*> (dragArea.get()) != nullptr)
            strip.removeFromLeft (juce::jmin (strip.getWidth(), 28));

        dragArea->setBounds (strip.reduced (2));
        area.removeFromBottom (juce::jmin (area.getHeight(), 10));
    }
    else
    {
        // Without a drag area, a column of 28 is kept free on each side, with the button at the
        // foot of the right one. At 512 by 130 the inner editor is 456 by 127, at (28, 3).
        area.removeFromLeft (juce::jmin (area.getWidth(), 28));
        auto right = area.removeFromRight (juce::jmin (area.getWidth(), 28));
        slotButton.setBounds (right.removeFromBottom (juce::jmin (h, 28)).reduced (3));
    }

    if (dataEditor == nullptr)
        return;

    area.removeFromTop (juce::jmin (area.getHeight(), 3));
    dataEditor->setBounds (area);
    // Must follow setBounds(), because the outline is built from the inner editor's new bounds.
    rebuildOutline();
}

void slot_editor::rebuildOutline()
{
    outline.clear();

    if (dataEditor == nullptr)
        return;

    juce::Path rect;
    rect.addRectangle (dataEditor->getBounds().toFloat());
    const float dashes[] = { 3.0f, 2.0f };
    // The dashes are computed once per layout and stored, so that painting only has to fill the
    // finished path.
    juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createDashedStroke (outline, rect, dashes, 2, juce::AffineTransform(), 1.0f);
}

// Over the children, not under them: an opaque editor would else hide the frame and the slot's number for good.
void slot_editor::paintOverChildren (juce::Graphics& g)
{
    auto* slot = getObject();

    if (slot == nullptr || slot->getIndex() == -1)
        return;

    g.setColour (juce::Colour (0xe6ffffff));
    g.setFont (vexa::fonts::bold (14.0f));
    g.fillPath (outline);

    // Counts from 1 like the menu: index 0 is shown as "#1".
    if (dataEditor != nullptr)
        g.drawText ("#" + juce::String (slot->getIndex() + 1), dataEditor->getBounds().reduced (5), juce::Justification::topLeft, true);
}

void slot_editor::timerCallback()
{
    auto* nc = vexa::findEnclosing<NodeComponent> (this);

    if (nc == nullptr)
        return;

    // The header's colour is read on each tick, so a changed node colour reaches the inner editor
    // and the drag area without any notification.
    const auto colour = nc->getHeader().getColour();

    if (dataEditor != nullptr)
        dataEditor->setColour (0xff123532, colour);

    if (dragArea != nullptr)
        dragArea->setColour (1, colour);

    const auto s = juce::Component::getApproximateScaleFactorForComponent (this);

    if (s != lastScale)
    {
        lastScale = s;

        // A zoom changes the scale but not the bounds, so no layout would happen by itself; the
        // call lets the inner editor redo what it computes in resized().
        if (dataEditor != nullptr)
            dataEditor->resized();
    }
}

juce::PopupMenu slot_editor::createSlotMenu() const
{
    juce::PopupMenu menu;
    auto* slot = getObject();
    const auto index = slot != nullptr ? slot->getIndex() : -1;
    const auto type = slot != nullptr ? slot->getDataType() : Type::None;

    juce::StringArray items { "Embedded" };

    if (auto* node = slot != nullptr ? slot->getParentNode() : nullptr)
        if (auto* network = node->getRootNetwork())
            if (auto* holder = network->getExternalDataHolder())
            {
                const auto kind = getKindName (type);

                // External slots are named from 1 while their index starts at 0. Without a network
                // or a data holder, the menu offers "Embedded" alone.
                for (int k = 1; k <= holder->getNumDataObjects (type); ++k)
                    items.add ("External " + kind + " Slot #" + juce::String (k));

                items.add ("Add new external " + kind);
            }

    for (int i = 0; i < items.size(); ++i)
        menu.addItem (i + 1, items[i], true, i + 1 == index + 2);

    if (displayBuffer)
    {
        menu.addSeparator();
        menu.addItem (9000, "Edit Properties");
    }

    return menu;
}

void slot_editor::buttonClicked (juce::Button*)
{
    auto* slot = getObject();
    auto* node = slot != nullptr ? slot->getParentNode() : nullptr;
    auto* controller = findController (node);

    if (controller == nullptr)
        return;

    // The answer comes in a callback, by which time this editor may have been deleted; the weak
    // reference then drops it.
    controller->getPrompts().chooseFromMenu (createSlotMenu(), &slotButton,
                                             [weak = juce::WeakReference<slot_editor> (this)] (int result)
                                             {
                                                 if (auto* e = weak.get())
                                                     e->performSlotMenuResult (result);
                                             });
}

void slot_editor::performSlotMenuResult (int result)
{
    if (result == 0)
        return;

    auto* slot = getObject();

    if (slot == nullptr)
        return;

    // Handled before the index arithmetic, which would otherwise take this id for slot 8998.
    if (result == 9000)
    {
        if (auto* rb = dynamic_cast<vexa::SimpleRingBuffer*> (slot->getCurrentlyUsedData()))
            showProperties (*rb, &slotButton);

        return;
    }

    auto* node = slot->getParentNode();
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    // A network is only found through a node, so past this point the node is not null and may be
    // dereferenced in the catch block.
    if (network == nullptr)
        return;

    {
        // The lock is not taken again by a thread that holds it already. It is taken before the network is first
        // prepared too, as that preparing may be under way on another thread.
        auto& lock = network->getNetworkLock();
        // The optional makes the lock conditional while still tying its release to the end of this
        // block, also when an exception is thrown.
        std::optional<vexa::SpinReadWriteLock::ScopedWriteLock> sl;

        if (! lock.isWrittenByThisThread())
            sl.emplace (lock);

        // Drops the node's earlier error of this kind, so that what the list shows afterwards
        // comes from the new choice.
        network->getErrorList().clearErrors (node, ErrorCode::BufferReused);

        try
        {
            // Reverses the menu numbering: id 1 writes -1 for embedded data, id 3 writes 1.
            // Listeners of the tree run inside this call, so an Error thrown by one of them ends
            // up in the catch below and is recorded against the node.
            slot->getSlotTree().setProperty ("Index", result - 2, network->getUndoManager());
        }
        catch (Error& e)
        {
            network->getErrorList().recordError (*node, e);
        }
    }

    if (auto* nc = vexa::findEnclosing<NodeComponent> (this))
        nc->repaint();

    repaint();
}

//==============================================================================
std::unique_ptr<juce::Component> createDefaultSlotEditor (data::pimpl::dynamic_base& slot, vexa::PooledUIUpdater* updater, bool withDragArea)
{
    using namespace vexa;

    // The drag area is a template argument and so must be fixed at compile time, hence the two
    // instantiations per kind. A null result means the kind has no default editor, and callers
    // have to check for it.
    switch (slot.getDataType())
    {
        case Type::Table:
            if (withDragArea)
                return std::make_unique<editorT<data::dynamic::table, Table, TableEditor, true>> (updater, &slot);
            return std::make_unique<editorT<data::dynamic::table, Table, TableEditor, false>> (updater, &slot);
        case Type::SliderPack:
            if (withDragArea)
                return std::make_unique<editorT<data::dynamic::sliderpack, SliderPackData, SliderPack, true>> (updater, &slot);
            return std::make_unique<editorT<data::dynamic::sliderpack, SliderPackData, SliderPack, false>> (updater, &slot);
        case Type::AudioFile:
            if (withDragArea)
                return std::make_unique<editorT<data::dynamic::audiofile, MultiChannelAudioBuffer, XYZMultiChannelAudioBufferEditor, true>> (
                    updater, &slot);
            return std::make_unique<editorT<data::dynamic::audiofile, MultiChannelAudioBuffer, XYZMultiChannelAudioBufferEditor, false>> (
                updater, &slot);
        // Filters have no variant with a drag area, so withDragArea has no effect here.
        case Type::Filter: return std::make_unique<editorT<data::dynamic::filter, FilterDataObject, FilterGraph, false>> (updater, &slot);
        case Type::DisplayBuffer:
            if (withDragArea)
                return std::make_unique<editorT<data::dynamic::displaybuffer, SimpleRingBuffer, RingBufferComponentBase, true>> (updater, &slot);
            return std::make_unique<editorT<data::dynamic::displaybuffer, SimpleRingBuffer, RingBufferComponentBase, false>> (updater, &slot);
        case Type::None:
        case Type::ConstantLookup:
        default: return nullptr;
    }
}
} // namespace nodalis::data::ui::pimpl
