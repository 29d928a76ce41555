#pragma once

#include "core/controller/ControlledObject.h"
#include "pools/PoolEntryHandle.h"
#include "scripting/content/ContentSeams.h"
#include "scripting/graphics/GraphicsObject.h"
#include "scripting/graphics/ScriptTableListModel.h"
#include "scripting/language/objects/ScriptingObject.h"
#include "ui/style/look_and_feel/CustomKeyboardLookAndFeel.h"
#include "ui/style/look_and_feel/FilterDragOverlayLookAndFeelMethods.h"
#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"
#include "ui/style/look_and_feel/MatrixPeakMeterLookAndFeelMethods.h"
#include "ui/style/look_and_feel/MidiFileDragAndDropperLookAndFeelMethods.h"
#include "ui/style/look_and_feel/PresetBrowserLookAndFeelMethods.h"
#include "ui/style/look_and_feel/WaterfallLookAndFeelMethods.h"
#include "ui/widgets/audio/VexaAudioThumbnail.h"
#include "ui/widgets/controls/NumberTag.h"
#include "ui/widgets/dialogs/MessageWithIcon.h"
#include "ui/widgets/displays/AhdsrGraph.h"
#include "ui/widgets/displays/FilterGraph.h"
#include "ui/widgets/displays/RingBufferComponentBase.h"
#include "ui/widgets/editors/SliderPack.h"
#include "ui/widgets/editors/TableEditor.h"

namespace vexa
{
class SpinReadWriteLock;

namespace ScriptingObjects
{
/** A script object on which an interface script registers functions, by fixed names, that draw controls, menus, dialogs
    and displays in place of their own drawing.

    Its look-and-feels (Laf, the controller's global one; LocalLaf, one control's) build a draw object of named values for
    each call, run the function with a cached Graphics object on the message thread, and replay what it recorded. Where
    there is no function, or the function fails, the control draws itself as usual. After the first failed draw function
    the object draws nothing more for its whole life; its value functions go on working.

    Script methods run on the scripting thread, draw functions on the message thread: changes to the function table, the
    font and the images take the pool's lookup lock for writing, which draw functions only try to read.
*/
class ScriptedLookAndFeel final : public ConstScriptingObject,
                                  public ControlledObject,
                                  public LoadedImageSource,
                                  public LocalLookAndFeelSource
{
public:
    /** The names that draw operations offer their drawing to, in the order that the completion lists them. */
    enum class Hook
    {
        drawAlertWindow,
        getAlertWindowMarkdownStyleData,
        drawAlertWindowIcon,
        drawPopupMenuBackground,
        drawPopupMenuItem,
        drawToggleButton,
        drawRotarySlider,
        drawLinearSlider,
        drawDialogButton,
        drawComboBox,
        drawNumberTag,
        createPresetBrowserIcons,
        drawPresetBrowserBackground,
        drawPresetBrowserDialog,
        drawPresetBrowserColumnBackground,
        drawPresetBrowserListItem,
        drawPresetBrowserSearchBar,
        drawPresetBrowserTag,
        drawWavetableBackground,
        drawWavetablePath,
        drawTableBackground,
        drawTablePath,
        drawTablePoint,
        drawTableRuler,
        drawScrollbar,
        drawMidiDropper,
        drawThumbnailBackground,
        drawThumbnailText,
        drawThumbnailPath,
        drawThumbnailRange,
        drawThumbnailRuler,
        getThumbnailRenderOptions,
        drawAhdsrBackground,
        drawAhdsrBall,
        drawAhdsrPath,
        drawKeyboardBackground,
        drawWhiteNote,
        drawBlackNote,
        drawSliderPackBackground,
        drawSliderPackFlashOverlay,
        drawSliderPackRightClickLine,
        drawSliderPackTextPopup,
        getIdealPopupMenuItemSize,
        drawTableRowBackground,
        drawTableCell,
        drawTableHeaderBackground,
        drawTableHeaderColumn,
        drawFilterDragHandle,
        drawFilterBackground,
        drawFilterPath,
        drawFilterGridLines,
        drawAnalyserBackground,
        drawAnalyserPath,
        drawAnalyserGrid,
        drawMatrixPeakMeter,
        numHooks
    };

    using Ptr = juce::ReferenceCountedObjectPtr<ScriptedLookAndFeel>;

    class Laf;
    class LocalLaf;

    /** Marks the thread, while it lives, as one that runs script code with the paint lock held for reading. The object's
        methods called from there change their data under the data lock alone: waiting for the writer's role would wait
        on this very thread for ever, and no compilation can start before the read ends. */
    class ScopedPaintRead
    {
    public:
        ScopedPaintRead() noexcept;
        ~ScopedPaintRead();

        static bool isActiveOnThisThread() noexcept;

        JUCE_DECLARE_NON_COPYABLE (ScopedPaintRead)
    };

    /** A global object hands itself to the controller, which makes its look the global one. */
    ScriptedLookAndFeel (ScriptHost*, MainController*, bool isGlobal);
    ~ScriptedLookAndFeel() override;

    juce::Identifier getObjectName() const override { return "ScriptLookAndFeel"; }

    /** Built once; the identifiers are pooled. */
    static const juce::Array<juce::Identifier>& getOverridableFunctionNames();
    static const juce::Identifier& getName (Hook);

    //==============================================================================
    void registerFunction (const juce::var& name, const juce::var& function);
    void setGlobalFont (const juce::String& fontName, float fontSize);
    void loadImage (const juce::String& reference, const juce::String& prettyName);
    void unloadAllImages();
    bool isImageLoaded (const juce::String& prettyName) const;

    //==============================================================================
    /** True when the scripted drawing stands in place of the default one. Message thread, inside paint. */
    bool invokeDrawFunction (juce::Graphics&, const juce::Identifier& name, const juce::var& drawObject, juce::Component*);

    /** The function's result; void if there is none or it failed. */
    juce::var invokeValueFunction (const juce::Identifier& name, const juce::var& argument);

    bool hasFunction (const juce::Identifier& name) const;
    juce::Font getGlobalFont() const;
    bool isGlobal() const noexcept { return global; }
    juce::String getLastDrawError() const;

    juce::Image findLoadedImage (const juce::String& prettyName) const override;

    /** A LocalLaf bound to this object, for a component that was given it. */
    std::unique_ptr<juce::LookAndFeel> createLocalLookAndFeel() override;

    int getChildCount() const override;
    juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override;
    Location locate() const override;

private:
    struct GraphicsCacheEntry
    {
        juce::ReferenceCountedObjectPtr<GraphicsObject> graphics;
        juce::Identifier name;
        const juce::Component* component;
    };

    struct LoadedImageEntry
    {
        PooledImage image;
        juce::String prettyName;
        juce::int64 referenceHash;
    };

    SpinReadWriteLock* getPaintLock() const;

    /** With the data lock held. */
    bool hasFunctionLocked (const juce::Identifier& name) const;
    juce::var copyFunction (const juce::Identifier& name) const;

    /** Null for an out-of-range index. */
    juce::var getFunctionAt (int index, juce::Identifier* name = nullptr) const;

    mutable juce::SpinLock dataLock;
    juce::var functions;
    juce::Font globalFont { 14.0f };
    std::vector<GraphicsCacheEntry> graphicsCache;
    std::vector<LoadedImageEntry> loadedImages;
    juce::String lastDrawError;
    const bool global;
    std::atomic<int> numLocalLooks { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptedLookAndFeel)
};

//==============================================================================
/** The controller's global scripted look: it asks the controller for its script look-and-feel object at each call. */
class ScriptedLookAndFeel::Laf : public GlobalVexaLookAndFeel,
                                 public PresetBrowserLookAndFeelMethods,
                                 public TableEditor::LookAndFeelMethods,
                                 public VexaAudioThumbnail::LookAndFeelMethods,
                                 public NumberTag::LookAndFeelMethods,
                                 public MessageWithIcon::LookAndFeelMethods,
                                 public ControlledObject,
                                 public FilterGraph::LookAndFeelMethods,
                                 public FilterDragOverlayLookAndFeelMethods,
                                 public RingBufferComponentBase::LookAndFeelMethods,
                                 public AhdsrGraph::LookAndFeelMethods,
                                 public MidiFileDragAndDropperLookAndFeelMethods,
                                 public SliderPack::LookAndFeelMethods,
                                 public CustomKeyboardLookAndFeelBase,
                                 public ScriptTableListModel::LookAndFeelMethods,
                                 public MatrixPeakMeterLookAndFeelMethods,
                                 public WaterfallLookAndFeelMethods
{
public:
    explicit Laf (MainController*);
    ~Laf() override;

    /** The object whose functions draw, or null: then everything draws its defaults. Held for the call, since another
        thread may drop the controller's object meanwhile. */
    virtual Ptr getScriptObject() const;

    /** The object, if it has a function of that name. */
    Ptr findFunction (Hook) const;
    bool hasDrawFunction (Hook hook) const { return findFunction (hook) != nullptr; }

    /** The component's colour of that id, or 0 if it has none set. */
    static void putComponentColour (juce::DynamicObject& drawObject, const juce::Identifier& key, const juce::Component&, int colourId);

    /** Adds "parentType", the panel id of the tile that the component lies in; false if there is none. */
    static bool putParentTileType (const juce::Component&, juce::DynamicObject& drawObject);

    //==============================================================================
    juce::Font getTextButtonFont (juce::TextButton&, int) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    // Sliders
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position, float startAngle, float endAngle,
                           juce::Slider&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float position, float minPosition, float maxPosition,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    // Combo boxes and menus
    void drawComboBox (juce::Graphics&, int width, int height, bool isDown, int buttonX, int buttonY, int buttonW, int buttonH,
                       juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted,
                            bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& name) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight, int& idealWidth,
                                    int& idealHeight) override;

    // Buttons, scroll bars and alert windows
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool isMouseOver, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isDown) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isVertical, int thumbStart,
                        int thumbSize, bool isMouseOver, bool isMouseDown) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    juce::Image createIconImage (MessageWithIcon::Kind) override;
    MarkdownStyleData getMessageStyleData() override;

    // Number tags
    void drawNumberTag (juce::Graphics&, NumberTag&, juce::Colour, juce::Rectangle<int> area, int offset, int size, int number) override;

    // Tables and slider packs
    void drawTableBackground (juce::Graphics&, TableEditor&, juce::Rectangle<float>, double displayPosition) override;
    void drawTablePath (juce::Graphics&, TableEditor&, const juce::Path&, juce::Rectangle<float>, float lineThickness) override;
    void drawTablePoint (juce::Graphics&, TableEditor&, juce::Rectangle<float>, bool isEdge, bool isHover, bool isDragged) override;
    void drawTableRuler (juce::Graphics&, TableEditor&, juce::Rectangle<float>, float lineThickness, double displayPosition) override;
    void drawSliderPackBackground (juce::Graphics&, SliderPack&) override;
    void drawSliderPackFlashOverlay (juce::Graphics&, SliderPack&, int index, juce::Rectangle<int> bounds, float intensity) override;
    void drawSliderPackRightClickLine (juce::Graphics&, SliderPack&, juce::Line<float>) override;
    void drawSliderPackTextPopup (juce::Graphics&, SliderPack&, const juce::String& text) override;

    // Table lists
    void drawTableRowBackground (juce::Graphics&, const ScriptTableListModel::LookAndFeelData&, int rowNumber, int width, int height,
                                 bool rowIsSelected, bool rowIsHovered) override;
    void drawTableCell (juce::Graphics&, const ScriptTableListModel::LookAndFeelData&, const juce::String& text, int rowNumber,
                        int columnIndex, int width, int height, bool rowIsSelected, bool cellIsClicked, bool cellIsHovered) override;
    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName, int columnId, int width,
                                int height, bool isMouseOver, bool isMouseDown, int columnFlags) override;

    // Envelope, filter and analyser displays
    void drawAhdsrBackground (juce::Graphics&, AhdsrGraph&) override;
    void drawAhdsrPath (juce::Graphics&, AhdsrGraph&, const juce::Path&, bool isActive) override;
    void drawAhdsrBall (juce::Graphics&, AhdsrGraph&, juce::Point<float> position) override;
    void drawFilterBackground (juce::Graphics&, FilterGraph&) override;
    void drawFilterPath (juce::Graphics&, FilterGraph&, const juce::Path& response) override;
    void drawFilterGridLines (juce::Graphics&, FilterGraph&, const juce::Path& grid) override;
    void drawAnalyserBackground (juce::Graphics&, RingBufferComponentBase&, juce::Rectangle<float> area) override;
    void drawAnalyserPath (juce::Graphics&, RingBufferComponentBase&, const juce::Path&) override;
    void drawAnalyserGrid (juce::Graphics&, RingBufferComponentBase&, const juce::Path& grid) override;

    /** The set index is kept within 0 to 5. */
    void drawGonioMeterDots (juce::Graphics&, RingBufferComponentBase&, const juce::RectangleList<float>& dots, int index) override;

    // Filter handles, keyboards, the MIDI drop area and the peak meter
    void drawFilterDragHandle (juce::Graphics&, juce::Component& overlay, int index, juce::Rectangle<float> handleBounds, const DragData&,
                               const juce::Font&) override;
    void drawKeyboardBackground (juce::Graphics&, juce::Component& keyboard, int width, int height) override;
    void drawWhiteNote (juce::Colour keyColour, juce::Component& keyboard, int midiNoteNumber, juce::Graphics&, int x, int y, int w, int h,
                        bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (juce::Colour keyColour, juce::Component& keyboard, int midiNoteNumber, juce::Graphics&, int x, int y, int w, int h,
                        bool isDown, bool isOver, juce::Colour noteFillColour) override;
    void drawMidiDropper (juce::Graphics&, juce::Rectangle<float> area, const juce::String& text, juce::Component& dropArea,
                          const MidiFileDragAndDropperLookAndFeelMethods::State&) override;
    void drawMatrixPeakMeter (juce::Graphics&, std::span<const float> peaks, std::span<const float> maxima, bool isVertical,
                              float segmentSize, float gap, juce::Component&) override;

    void drawWavetableBackground (juce::Graphics&, juce::Component& waterfall, bool isEmpty) override;
    void drawWavetablePath (juce::Graphics&, juce::Component& waterfall, const juce::Path&, int tableIndex, bool isStereo,
                            int currentTableIndex, int numTables) override;

    // Audio thumbnails
    void drawThumbnailBackground (juce::Graphics&, VexaAudioThumbnail&, bool areaIsEnabled, juce::Rectangle<int>) override;
    void drawThumbnailPath (juce::Graphics&, VexaAudioThumbnail&, bool areaIsEnabled, const juce::Path&) override;
    void drawThumbnailText (juce::Graphics&, VexaAudioThumbnail&, const juce::String&, juce::Rectangle<float>) override;
    void drawThumbnailRange (juce::Graphics&, VexaAudioThumbnail&, juce::Rectangle<float>, int rangeIndex, juce::Colour,
                             bool areaIsEnabled) override;
    void drawThumbnailRuler (juce::Graphics&, VexaAudioThumbnail&, int x) override;
    VexaAudioThumbnail::RenderOptions getThumbnailRenderOptions (VexaAudioThumbnail&, const VexaAudioThumbnail::RenderOptions&) override;

    // The preset browser
    juce::Path createPresetBrowserIcons (const juce::String& id) override;
    void drawPresetBrowserBackground (juce::Graphics&, juce::Component& browser) override;
    void drawPresetBrowserColumnBackground (juce::Graphics&, int columnIndex, juce::Rectangle<int> listArea, const juce::String& emptyText) override;
    void drawPresetBrowserTag (juce::Graphics&, bool blinking, bool active, bool selected, const juce::String& name, juce::Rectangle<int>) override;
    void drawPresetBrowserDialog (juce::Graphics&, juce::Rectangle<int>, juce::Rectangle<int> labelArea, const juce::String& title, const juce::String& text) override;
    void drawPresetBrowserListItem (juce::Graphics&, int columnIndex, int rowIndex, const juce::String& name, juce::Rectangle<int>, bool selected,
                                    bool deleteMode, bool hover) override;
    void drawPresetBrowserSearchBar (juce::Graphics&, juce::Rectangle<int>) override;

};

/** One control's scripted look. Once the script has let go of its object, it draws the defaults.

    It keeps the object alive, since a weak reference taken back on the message thread could raise the count of an object
    that another thread had just let go of, and so delete it twice. The object goes with the last look that holds it.
*/
class ScriptedLookAndFeel::LocalLaf final : public ScriptedLookAndFeel::Laf
{
public:
    explicit LocalLaf (ScriptedLookAndFeel&);
    ~LocalLaf() override;

    /** Null once nothing but local looks holds the object. */
    Ptr getScriptObject() const override;

private:
    const Ptr object;
};
} // namespace ScriptingObjects
} // namespace vexa
