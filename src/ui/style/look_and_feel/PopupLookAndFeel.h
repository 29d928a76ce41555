#pragma once

#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"

namespace vexa
{
/** The dark look of menus, combo boxes and tooltips, and the base of most other look-and-feels. */
class PopupLookAndFeel : public juce::LookAndFeel_V3
{
public:
    PopupLookAndFeel();

    /** For combo boxes and menus, in this and in every look derived from it. */
    void setMenuFont (const juce::Font& font)
    {
        menuFont = font;
        hasOwnMenuFont = true;
    }

    /** The shaded box behind combo boxes and buttons, in the component's colours if there is one. */
    static void drawGradientBox (juce::Graphics&, juce::Rectangle<int>, const juce::Component*, bool isDown);

    /** Laid over a header bar's colour. */
    static void drawBarShading (juce::Graphics&, juce::Rectangle<int>);

    /** Opens a menu at the target if there is one and useTargetArea is set, and otherwise at the mouse. */
    static juce::PopupMenu::Options getMenuOptions (juce::Component* target, bool useTargetArea);

    void drawComboBox (juce::Graphics&, int width, int height, bool isDown, int, int, int, int, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override { return menuFont; }
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    /** Follows the box's property "popupAlignment": "top", "topRight" or "bottomRight". */
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted,
                            bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& name) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight, int& idealWidth,
                                    int& idealHeight) override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar, juce::MenuBarComponent&) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& text, bool isMouseOverItem,
                          bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent&) override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
    bool shouldPopupMenuScaleWithTargetComponent (const juce::PopupMenu::Options&) override { return true; }

    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    juce::Rectangle<int> getPropertyComponentContentPosition (juce::PropertyComponent&) override;

protected:
    static bool isDesktop() noexcept;

    juce::Font menuFont = fonts::bold();
    bool hasOwnMenuFont = false; ///< Set by setMenuFont(), so that a derived look gives up its own default.

private:
    void fillHighlight (juce::Graphics&, juce::Rectangle<int>) const;
};

/** Gives a look-and-feel menus in two colours, which change places in the highlighted row. */
void setMenuColours (juce::LookAndFeel&, juce::Colour background, juce::Colour text);

/** Gives a look-and-feel text editors that select and focus in the accent colour. */
void setTextEditorAccent (juce::LookAndFeel&);
} // namespace vexa
