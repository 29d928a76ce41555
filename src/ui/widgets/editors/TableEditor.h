#pragma once

#include "data/Table.h"
#include "ui/widgets/MessageThreadCall.h"
#include "ui/widgets/editors/CopyPasteTarget.h"
#include "ui/widgets/editors/EditorBase.h"

namespace vexa
{
/** Edits a table with the mouse.

    A click adds a point, a drag moves one, a drag with the right button bends a segment; these go through the table's undo
    manager. A right click or a double click deletes a point. The first and the last point stay at the edges.
*/
class TableEditor : public ComplexDataUIBase::EditorBase,
                    public juce::Component,
                    public juce::SettableTooltipClient,
                    public CopyPasteTarget,
                    private Table::Listener
{
public:
    enum ColourIds
    {
        backgroundColourId = 1024,
        lineColourId,
        fillColourId,
        rulerColourId,
        labelTextColourId,
        labelBackgroundColourId
    };

    struct LookAndFeelMethods
    {
        using Area = juce::Rectangle<float>;

        virtual ~LookAndFeelMethods() = default;

        virtual bool closesPath() const { return true; }
        virtual void drawTableBackground (juce::Graphics&, TableEditor&, Area, double displayPosition);
        virtual void drawTablePath (juce::Graphics&, TableEditor&, const juce::Path&, Area, float lineThickness);

        /** The origin is the top left corner of the point. */
        virtual void drawTablePoint (juce::Graphics&, TableEditor&, Area, bool isEdge, bool isHover, bool isDragged);
        virtual void drawTableRuler (juce::Graphics&, TableEditor&, Area, float lineThickness, double displayPosition);
        virtual void drawPointValueLabel (juce::Graphics&, TableEditor&, const juce::Font&, const juce::String& text, juce::Rectangle<int>);
    };

    /** Positions are the top left corner of a point, in the editor. */
    class EditListener
    {
    public:
        virtual ~EditListener() = default;

        virtual void pointGrabbed (juce::Point<int> /*position*/, float /*x*/, float /*y*/) {}
        virtual void pointMoved (juce::Point<int> /*position*/, float /*x*/, float /*y*/) {}
        virtual void pointCurveChanged (juce::Point<int> /*position*/, float /*curve*/) {}

        /** After every release, whether or not a point was grabbed. */
        virtual void pointReleased() {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (EditListener)
    };

    /** Without a table it edits one of its own. An undo manager is installed in the table. */
    explicit TableEditor (juce::UndoManager* = nullptr, Table* = nullptr);
    ~TableEditor() override;

    void setEditedObject (ComplexDataUIBase*) override;
    void attachTable (Table*);
    Table* getTable() const noexcept { return table; }

    void addEditListener (EditListener* listener) { editListeners.add (listener); }
    void removeEditListener (EditListener* listener) { editListeners.remove (listener); }

    /** An array of x values from 0 to 1, which attract points within ten pixels. */
    void setSnapPositions (const juce::var&);

    void setFlatStyle (bool);
    bool isFlatStyle() const noexcept { return flatStyle; }
    void setShowValueLabel (bool shouldShow) noexcept { showValueLabel = shouldShow; }
    void setLineThickness (float);
    void setLabelFont (const juce::Font& font) { labelFont = font; }

    juce::Rectangle<float> getTableArea() const { return getLocalBounds().toFloat(); }

    /** The column of the segment under the mouse. */
    juce::Rectangle<int> getHoverArea() const noexcept { return hoverArea; }

    /** Where the table is being read, 0 to 1, as the ruler shows it. */
    float getDisplayPosition() const noexcept { return displayPosition; }

    /** As in "50% | 25%". */
    juce::String describePoint (float x, float y) const;

    /** The text of the label at a dragged point. */
    std::function<juce::String (float x, float y)> textFunction = [this] (float x, float y) { return describePoint (x, y); };

    juce::String getObjectTypeName() override { return "Table Data"; }
    void copyAction() override;
    void pasteAction() override;

    void paint (juce::Graphics&) override;
    void resized() override { rebuildFromTable(); }
    void lookAndFeelChanged() override { rebuildCurvePath(); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

private:
    class TableAction;
    using GraphPoint = Table::GraphPoint;

    void indexChanged (float) override;
    void graphHasChanged (int) override { contentUpdate.post(); }

    void rebuildFromTable();
    void rebuildCurvePath();
    void paintValueLabel (juce::Graphics&, LookAndFeelMethods&);

    bool accepts (const juce::MouseEvent& e) const { return isEnabled() && ! e.mods.isAltDown() && canEdit(); }
    bool canEdit() const { return table != nullptr && getWidth() > 1 && getHeight() > 0; }
    bool isEdgePoint (int index) const noexcept { return index == 0 || index == points.size() - 1; }

    juce::Point<int> toPixels (GraphPoint) const;
    /** A dragged point is kept one pixel inside the sides, and within the height. */
    GraphPoint fromPixels (juce::Point<int>, float curve, bool keepInside) const;
    juce::Rectangle<int> getPointBounds (int index) const;

    // These give -1 where there is none.
    int findPointAt (juce::Point<int>) const;
    /** The segment runs from the left edge of one point's square to the left edge of the next. */
    int findSegmentEndAt (int x) const;

    void perform (std::unique_ptr<TableAction>);
    void moveDraggedPoint (juce::Point<int>);
    void bendSegment (int x, float delta);
    void deletePoint (int index);

    const Table::Ptr fallbackTable = new SampleLookupTable();
    juce::WeakReference<Table> table;
    juce::Array<GraphPoint> points;
    juce::Array<float> snapPositions;
    juce::Path curvePath;
    juce::Font labelFont { 14.0f };
    juce::Rectangle<int> hoverArea;
    int draggedPoint = -1, hoveredPoint = -1, lastMouseY = 0;
    float lineThickness = 2.0f;
    bool flatStyle = false, showValueLabel = true;
    std::atomic<float> displayPosition { 0.0f };

    WeakListenerList<EditListener> editListeners;
    MessageThreadCall rulerUpdate { [this] { repaint(); } };
    MessageThreadCall contentUpdate { [this]
                                      {
                                          if (draggedPoint < 0)
                                              rebuildFromTable();
                                      } };
};
} // namespace vexa
