#pragma once

#include "pools/SharedPoolBase.h"
#include "pools/expansions/ExpansionHandler.h"
#include "ui/panels/pools/PoolPreviews.h"
#include "ui/style/look_and_feel/PopupLookAndFeel.h"
#include "ui/widgets/controls/VexaShapeButton.h"
#include "ui/style/look_and_feel/TableHeaderLookAndFeel.h"
#include "ui/tiles/FloatingTileContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
class MarkdownRenderer;

/** The panel type id of the table of a pool's data. */
template <typename Data>
constexpr const char* getPoolTableTypeId()
{
    if constexpr (std::is_same_v<Data, juce::Image>)
        return "ImagePool";
    else if constexpr (std::is_same_v<Data, juce::AudioBuffer<float>>)
        return "AudioFilePool";
    else if constexpr (std::is_same_v<Data, juce::ValueTree>)
        return "SampleMapPool";
    else
        return "MidiFilePool";
}

/** A table of the entries of one pool, of the product or of the current expansion: name, size and references, with the
    pool's figures above it and a menu on each row. Message thread only.
*/
template <typename Data>
class ExternalFileTableBase final : public juce::Component,
                                    public FloatingTileContent,
                                    public juce::TableListBoxModel,
                                    public PoolBase::Listener,
                                    public juce::DragAndDropContainer,
                                    public juce::Button::Listener,
                                    public ExpansionHandler::Listener
{
public:
    using Pool = SharedPoolBase<Data>;

    /** Drags the entry's preview image in place of the rows. */
    class CustomSnapshotTableListBox final : public juce::TableListBox
    {
    public:
        explicit CustomSnapshotTableListBox (ExternalFileTableBase& owner) : panel (owner) {}

        juce::ScaledImage createSnapshotOfRows (const juce::SparseSet<int>& rows, int& x, int& y) override;

    private:
        ExternalFileTableBase& panel;
    };

    /** One entry as a short document: where it comes from, its reference and hash code, and its metadata. */
    class PreviewComponent final : public juce::Component
    {
    public:
        explicit PreviewComponent (const typename Pool::Handle&);
        ~PreviewComponent() override;

        /** Empty when the entry is gone. */
        static juce::String getMarkdownDescription (const typename Pool::Handle&);

        const juce::String& getText() const noexcept { return text; }
        void paint (juce::Graphics&) override;

    private:
        juce::String text;
        std::unique_ptr<MarkdownRenderer> renderer;
    };

    enum ColumnId
    {
        FileName = 1,
        Size,
        References
    };

    static constexpr auto typeId = getPoolTableTypeId<Data>();

    explicit ExternalFileTableBase (FloatingTile* parent);
    ~ExternalFileTableBase() override;

    juce::Identifier getPanelTypeId() const override { return typeId; }

    void rebindToCurrentPool();
    Pool* getPool() const noexcept { return pool; }
    juce::TableListBox& getTable() noexcept { return table; }

    /** The reload button is laid out but never shown; neither button acts. */
    juce::Button& getPreviewButton() noexcept { return previewButton; }
    juce::Button& getReloadButton() noexcept { return reloadButton; }
    void buttonClicked (juce::Button*) override {}

    /** The row's menu; the answer is acted on when it comes. */
    void showRowMenu (int row);
    void performRowMenuItem (int row, int itemId);

    void currentExpansionChanged (Expansion*) override { rebindToCurrentPool(); }
    void poolEntryAdded() override { refresh(); }
    void poolEntryRemoved() override { refresh(); }
    void poolEntryChanged (const PoolHelpers::Reference&) override { refresh(); }

    int getNumRows() override { return pool != nullptr ? pool->getNumLoadedEntries() : 0; }
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;

    /** Inserts the row's reference string as it stands into the code editor that last had the focus. */
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void refresh();
    juce::Rectangle<int> getContentArea() const;

    Pool* pool = nullptr;
    PopupLookAndFeel popupLookAndFeel;
    CustomSnapshotTableListBox table { *this };
    PoolTableHelpers::Factory icons;
    VexaShapeButton reloadButton { "Reload", this, icons }, previewButton { "Preview", this, icons };
    juce::Font cellFont;
    TableHeaderLookAndFeel headerLookAndFeel;
};

using ImagePoolTable = ExternalFileTableBase<juce::Image>;
using AudioFilePoolTable = ExternalFileTableBase<juce::AudioBuffer<float>>;
using SampleMapPoolTable = ExternalFileTableBase<juce::ValueTree>;
using MidiFilePoolTable = ExternalFileTableBase<MidiFileReference>;
} // namespace vexa
