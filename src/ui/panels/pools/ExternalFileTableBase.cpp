/*
 * Lists the entries of one pool in a table and lets the user preview, drag, reload and insert
 * them. The same template serves images, audio, sample maps and MIDI files: choosePool and
 * createPreview pick the pool and the picture for each data type at compile time. The panel
 * listens to the expansion handler and to the pool it shows, and rebindToCurrentPool moves the
 * second registration to another pool. The table calls back with row numbers, which are resolved
 * against the pool at that moment.
 */
#include "ui/panels/pools/ExternalFileTableBase.h"
#include "ui/style/MissingImage.h"

#include "base/async/Prompts.h"
#include "base/platform/Platform.h"
#include "core/controller/MainController.h"
#include "pools/PoolCollection.h"
#include "pools/PoolDataProvider.h"
#include "pools/expansions/Expansion.h"
#include "ui/code_editor/EditorLookup.h"
#include "ui/markdown/MarkdownImageProviders.h"
#include "ui/markdown/MarkdownRenderer.h"
#include "ui/panels/pools/PoolPreviews.h"
#include "ui/panels/pools/LastActiveCodeEditor.h"
#include "ui/style/Fonts.h"
#include "ui/tiles/FloatingTile.h"

namespace vexa
{
namespace
{
// MidiFileReference has no branch of its own and falls into the last one, as would any new type; a
// new type therefore needs a branch here and in createPreview.
template <typename Data>
SharedPoolBase<Data>& choosePool (PoolCollection& pools)
{
    if constexpr (std::is_same_v<Data, juce::Image>)
        return pools.getImagePool();
    else if constexpr (std::is_same_v<Data, juce::AudioBuffer<float>>)
        return pools.getAudioFilePool();
    else if constexpr (std::is_same_v<Data, juce::ValueTree>)
        return pools.getSampleMapPool();
    else
        return pools.getMidiFilePool();
}

template <typename Data>
juce::Image createPreview (const Data* data, int width)
{
    if constexpr (std::is_same_v<Data, juce::Image>)
        return PoolTableHelpers::createImagePreview (data, width);
    else if constexpr (std::is_same_v<Data, juce::AudioBuffer<float>>)
        return PoolTableHelpers::createAudioPreviewImage (data, width);
    else if constexpr (std::is_same_v<Data, juce::ValueTree>)
        return PoolTableHelpers::createSampleMapPreviewImage (data, width);
    else
        return PoolTableHelpers::createMidiFilePreviewImage (data, width);
}

/** Answers the preview's image link with the entry's picture, while the entry lives. */
template <typename Data>
class TypedImageProvider final : public MarkdownParser::ImageProvider
{
public:
    TypedImageProvider (MarkdownParser* parser, PoolEntryHandle<Data> handle) : ImageProvider (parser), entry (std::move (handle)) {}

    int getProviderPriority() const override { return 2; }

    juce::Image createImageFor (const DocLink&, float width) override
    {
        // The link itself is ignored: a preview contains a single image, so whatever is asked for
        // gets the entry's picture.
        return entry ? createPreview<Data> (entry.getData(), (int) width) : juce::Image();
    }

    std::unique_ptr<ImageProvider> createCopyFor (MarkdownParser& other) const override
    {
        // The copy shares the handle and not a finished picture, so it too gives a null image once
        // the entry is gone.
        return std::make_unique<TypedImageProvider> (&other, entry);
    }

    juce::Identifier getTypeId() const override { return "PoolPreviewImageProvider"; }

private:
    PoolEntryHandle<Data> entry;
};

// The ids start at 1 because JUCE reports 0 for a menu closed without a choice; performRowMenuItem
// lets that fall through to its default case.
enum MenuItem
{
    propertiesItem = 1,
    showInFileBrowser = 2,
    loadAll = 3,
    reloadFile = 4
};
} // namespace

template <typename Data>
ExternalFileTableBase<Data>::ExternalFileTableBase (FloatingTile* parent) : FloatingTileContent (parent), cellFont (fonts::regular (13.0f))
{
    getMainController()->getExpansionHandler().addListener (this);
    // Follows the focus from now on, so that a double click finds the editor that last had it.
    getMainController()->template getService<LastActiveCodeEditor>();

    addAndMakeVisible (previewButton);
    addAndMakeVisible (table);
    table.setModel (this);
    table.getHeader().setLookAndFeel (&headerLookAndFeel);
    table.getHeader().setSize (getWidth(), 22);
    table.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff808080));
    table.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff3d3d3d));
    table.setOutlineThickness (0);
    table.getViewport()->setScrollBarsShown (true, false);

    auto& header = table.getHeader();
    header.addColumn ("File Name", FileName, 60, 30, -1);
    header.addColumn ("Size", Size, 50, 30, -1);
    header.addColumn ("References", References, 50, 30, -1);

    // Comes last because it refreshes the table, which by now has its model and its columns.
    rebindToCurrentPool();
}

template <typename Data>
ExternalFileTableBase<Data>::~ExternalFileTableBase()
{
    if (auto* controller = getMainController())
        controller->getExpansionHandler().removeListener (this);

    if (pool != nullptr)
        pool->removeListener (this);

    // The header must let go of headerLookAndFeel before that object is destroyed.
    table.getHeader().setLookAndFeel (nullptr);
}

template <typename Data>
void ExternalFileTableBase<Data>::rebindToCurrentPool()
{
    // Leaves the old pool first, so that a pool no longer shown can't call this panel, even after
    // it is deleted.
    if (pool != nullptr)
        pool->removeListener (this);

    auto* controller = getMainController();
    auto* expansion = controller->getExpansionHandler().getCurrentExpansion();
    // An active expansion shows its own pools; without one the controller's are shown.
    auto& pools = expansion != nullptr ? expansion->getPools() : controller->getPools();

    pool = &choosePool<Data> (pools);
    pool->addListener (this);
    refresh();
}

template <typename Data>
void ExternalFileTableBase<Data>::refresh()
{
    table.updateContent();
    repaint();
}

template <typename Data>
void ExternalFileTableBase<Data>::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    // Odd rows are lightened to tell the lines apart; the selection's dark tint goes on top, so a
    // selected odd row has both.
    if (row % 2 == 1)
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) 0x0d));

    if (selected)
        g.fillAll (juce::Colour (0x44000000));
}

template <typename Data>
void ExternalFileTableBase<Data>::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    const auto texts = pool != nullptr ? pool->getEntryTextColumns (row) : juce::StringArray();
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.setFont (cellFont);
    // Column ids start at 1 and the texts at 0. A StringArray answers an index out of range with
    // an empty string, so a missing pool or text leaves the cell blank.
    g.drawText (texts[columnId - 1], 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

template <typename Data>
void ExternalFileTableBase<Data>::cellClicked (int row, int, const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        showRowMenu (row);
}

template <typename Data>
void ExternalFileTableBase<Data>::cellDoubleClicked (int row, int, const juce::MouseEvent&)
{
    // The pool can change after the table was last updated, so the row is checked before it is
    // used.
    if (pool == nullptr || ! juce::isPositiveAndBelow (row, pool->getNumLoadedEntries()))
        return;

    // A file that is gone is not offered to a script that would fail to load it.
    if (const auto reference = pool->getEntryReference (row); reference.isValid())
    {
        auto* editor = getMainController()->template getService<LastActiveCodeEditor>().getEditor();
        vxed::insertIntoTargetEditor (editor, reference.getReferenceString());
    }
}

template <typename Data>
void ExternalFileTableBase<Data>::showRowMenu (int row)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&popupLookAndFeel);
    menu.addItem (propertiesItem, "Properties");
    menu.addItem (showInFileBrowser, platform::getRevealText());
    menu.addItem (reloadFile, "Reload File");
    menu.addItem (loadAll, juce::String ("Load all ") + typeId + " into pool");

    // The answer arrives after this method has returned. By then the panel may be deleted, which
    // the SafePointer detects, or the pool may have changed, which is why performRowMenuItem
    // checks the row again.
    getMainController()->getPrompts().chooseFromMenu (menu, &table, [safe = juce::Component::SafePointer (this), row] (int result) {
        if (safe != nullptr)
            safe->performRowMenuItem (row, result);
    });
}

template <typename Data>
void ExternalFileTableBase<Data>::performRowMenuItem (int row, int itemId)
{
    if (pool == nullptr || ! juce::isPositiveAndBelow (row, pool->getNumLoadedEntries()))
        return;

    // From here on the entry is known by its reference and no longer by its row, which may shift
    // when the pool loads or drops files.
    const auto reference = pool->getEntryReference (row);

    switch (itemId)
    {
        case propertiesItem:
        {
            // The preview gets a weak handle, so an open box doesn't keep the entry loaded.
            auto preview = std::make_unique<PreviewComponent> (pool->getWeakHandle (reference));
            // The call-out box has no parent component and opens on the desktop, hence the row's
            // area in screen coordinates.
            const auto rowArea = table.localAreaToGlobal (table.getRowPosition (row, true));
            juce::CallOutBox::launchAsynchronously (std::move (preview), rowArea, nullptr);
            break;
        }
        case showInFileBrowser:
            // An embedded reference has no file on disk to reveal, so the item does nothing.
            if (! reference.isEmbedded())
                platform::revealFile (reference.getFile());
            break;
        case reloadFile: pool->loadFromReference (reference, PoolLoadMode::ReloadWeak); break;
        case loadAll:
            // A product keeps its files embedded: loading from a folder it has not would first empty the pool of them.
            if (pool->getDataProvider().collectEmbeddedReferences().isEmpty())
                pool->loadAllFilesFromFolder();
            else
                pool->loadAllFromEmbeddedData();

            break;
        default: break;
    }
}

template <typename Data>
juce::var ExternalFileTableBase<Data>::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    // JUCE starts no drag for a void description.
    if (pool == nullptr || rows.isEmpty())
        return {};

    // Of several selected rows only the first is dragged.
    return pool->getEntryReference (rows[0]).createDragDescription();
}

template <typename Data>
juce::ScaledImage ExternalFileTableBase<Data>::CustomSnapshotTableListBox::createSnapshotOfRows (const juce::SparseSet<int>& rows, int& x, int& y)
{
    x = 256;
    y = 128;
    auto* pool = panel.getPool();

    if (pool == nullptr)
        return juce::ScaledImage (createMissingImage (256, 128), 1.0);

    const auto reference = pool->getEntryReference (rows.isEmpty() ? 0 : rows[0]);

    if (! reference.isValid())
        return juce::ScaledImage (createMissingImage (256, 128), 1.0);

    // Both the handle and its data are checked, since a live entry may have no data to draw. The
    // picture is made afresh for each drag.
    if (const auto entry = pool->getWeakHandle (reference); entry && entry.getData() != nullptr)
        return juce::ScaledImage (createPreview<Data> (entry.getData(), 256), 1.0);

    return juce::ScaledImage (createMissingImage (256, 150), 1.0);
}

template <typename Data>
juce::Rectangle<int> ExternalFileTableBase<Data>::getContentArea() const
{
    const auto* tile = getParentTile();

    // A folded tile has an empty area, with which resized shrinks the bar, the buttons and the
    // table to nothing.
    if (tile != nullptr && tile->getLayoutData().isFolded())
        return {};

    return getLocalBounds();
}

template <typename Data>
void ExternalFileTableBase<Data>::paint (juce::Graphics& g)
{
    const auto area = getContentArea();
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xb2));
    g.setFont (fonts::bold (14.0f));

    // The limits at 0 matter for an empty area, where the margins alone would make the width and
    // height -8.
    if (pool != nullptr)
        g.drawText (pool->getSizeSummary(), 4, 4, std::max (0, area.getWidth() - 8), std::max (0, std::min (area.getHeight(), 32) - 8),
                    juce::Justification::centredLeft, true);
}

template <typename Data>
void ExternalFileTableBase<Data>::resized()
{
    const auto area = getContentArea();
    const auto barHeight = std::min (area.getHeight(), 32);
    // The buttons are cut from the right. In an area 200 wide, the bar without its margin runs
    // from x 4 to 196; the preview button takes 168 to 196 and the reload button 140 to 168. In a
    // narrow area the limits keep a button from being wider than what is left.
    auto inner = area.withHeight (barHeight).reduced (4);
    previewButton.setBounds (inner.removeFromRight (std::min (inner.getWidth(), 28)));
    reloadButton.setBounds (inner.removeFromRight (std::min (inner.getWidth(), 28)));
    table.setBounds (0, barHeight, area.getWidth(), area.getHeight() - barHeight);

    auto& header = table.getHeader();
    // The name column gets what the two fixed columns of 50 leave, but at least the 30 set as its
    // minimum: 400 pixels give it 300.
    header.setColumnWidth (FileName, std::max (30, getWidth() - 100));
    header.setColumnWidth (Size, 50);
    header.setColumnWidth (References, 50);
}

//==============================================================================
template <typename Data>
juce::String ExternalFileTableBase<Data>::PreviewComponent::getMarkdownDescription (const typename Pool::Handle& entry)
{
    // An empty text tells the constructor and paint that there is nothing to show.
    if (! entry)
        return {};

    // Two spaces before the line end make a hard break in Markdown; without them the fields would
    // run together in one paragraph.
    const juce::String nl ("  \n");
    const auto reference = entry.getRef();
    juce::String text;
    text << "### File" << nl;
    text << "**File:** " << (reference.isEmbedded() ? juce::String ("Embedded") : reference.getFile().getFullPathName()) << nl;
    text << "**Reference:** `" << reference.getReferenceString() << "`" << nl;
    text << "**Hashcode:** " << juce::String (reference.getHashCode()) << nl;

    // metadata is kept in a local because it holds the reference that keeps object alive during
    // the loop. Metadata that is no object gets no heading either.
    if (const auto metadata = entry.getMetadata(); auto* object = metadata.getDynamicObject())
    {
        text << "### Metadata" << nl;

        for (const auto& property : object->getProperties())
            text << "**" << property.name.toString() << "**: " << property.value.toString() << nl;
    }

    text << "### Preview" << nl;
    // The TypedImageProvider that the constructor installs answers this link; the path names no
    // file.
    text << "![preview](/images/preview)" << nl;
    return text;
}

template <typename Data>
ExternalFileTableBase<Data>::PreviewComponent::PreviewComponent (const typename Pool::Handle& entry) : text (getMarkdownDescription (entry))
{
    renderer = std::make_unique<MarkdownRenderer> (text);
    // The provider shares the entry's handle, so the picture is drawn from the pool's data and the
    // text carries only a link.
    renderer->setImageProvider (std::make_unique<TypedImageProvider<Data>> (renderer.get(), entry));
    auto style = renderer->getStyleData();
    style.fontSize = 14.0f;
    style.textColour = juce::Colours::white;
    renderer->setStyleData (style);
    renderer->parse();
    // The height is asked for last, when provider, style and parsed text are in place. The 20
    // added to it are the 10-pixel margins that paint leaves above and below; without text they
    // are the whole height.
    setSize (256, text.isEmpty() ? 20 : (int) renderer->getHeightForWidth (256.0f) + 20);
}

// Destroying the renderer needs the complete MarkdownRenderer type, which is included here.
template <typename Data>
ExternalFileTableBase<Data>::PreviewComponent::~PreviewComponent() = default;

template <typename Data>
void ExternalFileTableBase<Data>::PreviewComponent::paint (juce::Graphics& g)
{
    if (text.isNotEmpty())
        renderer->draw (g, getLocalBounds().reduced (10).toFloat());
}

// The member bodies live in this source file, so other files can link only to the types
// instantiated here; a new data type needs its own line.
template class ExternalFileTableBase<juce::Image>;
template class ExternalFileTableBase<juce::AudioBuffer<float>>;
template class ExternalFileTableBase<juce::ValueTree>;
template class ExternalFileTableBase<MidiFileReference>;
} // namespace vexa
