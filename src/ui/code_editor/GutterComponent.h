#pragma once

#include "ui/code_editor/TextDocument.h"

namespace vxed
{
/** The strip at the editor's left edge: line numbers, fold markers, breakpoints, the band of the line where the
    script stopped and fading flashes of lines that the script asked to blink. A click in the fold column folds; a
    click further left adds or removes a breakpoint. It covers the whole text area but takes clicks only on its
    strip. Message thread only. */
class GutterComponent : public juce::Component, public FoldableLineRange::Listener, public juce::Value::Listener
{
public:
    /** The settings from which the owner generates script code to insert in front of the line when it compiles. */
    struct Breakpoint : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<Breakpoint>;

        Breakpoint (juce::Value::Listener*, int line, juce::CodeDocument&);
        ~Breakpoint() override;

        int getLineNumber() const { return position.getLineNumber(); }
        bool isAtLine (int line) const { return getLineNumber() == line; }

        /** The condition while it is used, else "true". */
        juce::String getCondition() const;
        bool hasCondition() const;

        /** A diamond for a breakpoint with a condition, else a circle; in the unit square. */
        juce::Path createIcon() const;

        /** The code to run before the line, followed by lineCode; lineCode alone while disabled. */
        juce::String getInjectedCode (const juce::String& lineCode) const;

        /** The six settings, which the gutter listens to. */
        std::array<juce::Value*, 6> getValues() noexcept
        {
            return { &condition, &useCondition, &enabled, &logExpression, &breakWhenHit, &blinkWhenHit };
        }

        juce::Value condition { juce::var ("true") }, useCondition { juce::var (1) }, enabled { juce::var (1) },
            logExpression, breakWhenHit { juce::var (1) }, blinkWhenHit { juce::var (0) };

        /** Column 0 of its line, moved by the document as lines come and go. */
        juce::CodeDocument::Position position;
    };

    struct BreakpointListener
    {
        virtual ~BreakpointListener() { masterReference.clear(); }
        virtual void breakpointsChanged (GutterComponent&) {}

        JUCE_DECLARE_WEAK_REFERENCEABLE (BreakpointListener)
    };

    explicit GutterComponent (TextDocument&);
    ~GutterComponent() override;

    /** Widens with the digits of the line count, and once there is a breakpoint. */
    float getGutterWidth() const;

    /** The box of a line number on a row of the strip: the number is right-aligned in it, a margin left of the fold
        column. It reaches the strip's left edge, so that no number that the strip holds is cut. */
    static juce::Rectangle<float> getLineNumberArea (float gutterWidth, float scale, float y, float height);

    /** The number of a line as glyphs in document coordinates, at height 12 on the line's baseline. */
    juce::GlyphArrangement getLineNumberGlyphs (int line) const;
    void setViewTransform (const juce::AffineTransform&);

    juce::Rectangle<float> getLineBounds (const TextDocument::LineArea&) const;
    Breakpoint* getBreakpointAt (int line) const;
    const juce::ReferenceCountedArray<Breakpoint>& getBreakpoints() const noexcept { return breakpoints; }
    void addBreakpoint (int line);
    void removeBreakpointsAt (int line);
    void clearBreakpoints();

    void addBreakpointListener (BreakpointListener*);

    /** Tells the listeners while recompileOnBreakpointChange is set; repaints in any case. */
    void sendBreakpointChange();

    /** A flash of a one-based line that fades out. */
    void blinkLine (int oneBasedLine);

    /** The script stopped on this one-based line; 0 for none. The band then follows its line through edits. */
    void setStopLine (int oneBasedLine);

    /** The one-based line of the stop band, 0 for none. */
    int getStopLine() const;

    void disarmBreakpoints();

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

    void foldingChanged (FoldableLineRange::WeakPtr) override { repaint(); }
    void rangesRebuilt (FoldableLineRange::WeakPtr) override { repaint(); }
    void valueChanged (juce::Value&) override { sendBreakpointChange(); }

    bool breakpointsArmed = false;
    bool recompileOnBreakpointChange = true;

    /** One more row drawn as if a selection touched it; -1 for none. */
    int markedLine = -1;

private:
    struct BlinkAnimator : public juce::Timer
    {
        struct BlinkEntry
        {
            int line = 0;
            float alpha = 1.0f;
        };

        void timerCallback() override;

        juce::Array<BlinkEntry> entries;
        GutterComponent* owner = nullptr;
    };

    void showMenu (Breakpoint&);
    void showInjectedCode (Breakpoint&);
    void showEditPopup (Breakpoint&);
    juce::Rectangle<int> getIconAreaOnTopLevel() const;
    void finishClick();

    BlinkAnimator blinker;
    std::unique_ptr<juce::CodeDocument::Position> stopPosition;
    vexa::WeakListenerList<BreakpointListener> breakpointListeners;
    juce::ReferenceCountedArray<Breakpoint> breakpoints;
    TextDocument::LineArea hoveredLine;
    float scaleFactor = 1.0f;
    TextDocument& document;
    juce::AffineTransform transform;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GutterComponent)
};
} // namespace vxed
