#pragma once

#include "data/ExternalDataHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

// What the components need of script objects that are defined elsewhere.
namespace vexa
{
class Content;
class ScriptHost;
class ScriptPanel;

namespace DrawActions
{
class Handler;
}

/** A script object that stands for a file or a folder. */
struct ObjectWithFile
{
    virtual ~ObjectWithFile() = default;
    virtual juce::File getFile() const = 0;
};

struct ObjectWithPath
{
    virtual ~ObjectWithPath() = default;
    virtual juce::Path getPath() const = 0;
};

/** A script object that draws components. */
struct LocalLookAndFeelSource
{
    virtual ~LocalLookAndFeelSource() = default;
    virtual std::unique_ptr<juce::LookAndFeel> createLocalLookAndFeel() = 0;
};

/** A script object that names a slot of a data holder. */
struct ComplexDataReference
{
    virtual ~ComplexDataReference() = default;

    virtual plyx::ExternalDataHolder* getHolder() const = 0;
    virtual plyx::ExternalData::DataType getDataType() const = 0;
    virtual int getIndex() const = 0;
};

/** The object that a panel's paint routine draws with. It must be a ReferenceCountedObject as well. */
struct PanelCanvas
{
    virtual ~PanelCanvas() = default;

    /** Hands what has been recorded to the window. */
    virtual void flush() = 0;

    /** Replaces the recording with this image, centred in the area, and flushes. */
    virtual void showImage (const juce::Image&, juce::Rectangle<float> area) = 0;

    /** What the window replays. It lives as long as the canvas. */
    virtual DrawActions::Handler* getDrawHandler() { return nullptr; }
};

/** The rows and columns of a viewport in table mode. */
struct TableModel
{
    enum class SelectionEvent
    {
        SetValue,
        Undo
    };

    virtual ~TableModel() = default;

    virtual void setTableColumns (const juce::var&) = 0;
    virtual void setRowData (const juce::var&) = 0;
    virtual void setTableCallback (const juce::var& function) = 0;
    virtual void setTableSortFunction (const juce::var& function) = 0;
    virtual juce::Result setEventTypesForValueCallback (const juce::var& names) = 0;
    virtual int getOriginalRowIndex (int displayIndex) const = 0;
    virtual void setTooltip (const juce::String&) = 0;

    /** In multi-column mode the model calls this function when a cell is chosen. */
    virtual bool isMultiColumn() const = 0;
    virtual void setValueFunction (std::function<void (int columnIndex, int rowIndex)>) = 0;

    /** Reaches the cell callback asynchronously, with the value true. Column numbers start at 1. */
    virtual void sendSelectionEvent (SelectionEvent, int rowIndex, int columnNumber) = 0;
};

/** How a viewport wants its rows drawn. */
struct ListStyle
{
    juce::Font font;
    juce::Justification justification = juce::Justification::centredLeft;
    juce::Colour background, item, item2, text;
};

/** The side of a TableModel that the window uses. Message thread. */
struct TableView
{
    virtual ~TableView() = default;

    /** Gives the box its model and columns, and keeps it up to date until it is detached. */
    virtual void initialiseListBox (juce::TableListBox&) = 0;
    virtual void detach (juce::TableListBox&) = 0;
    virtual void setStyle (const ListStyle&) = 0;

    /** Rows and cells draw through this look where it has the drawing the model asks for; it is held weakly, and null
        or any other look gives the model's own drawing. */
    virtual void setCellLookAndFeel (juce::LookAndFeel*) = 0;
};

/** A component's place on a global cable, which it leaves when this is deleted. */
struct GlobalCableConnection
{
    virtual ~GlobalCableConnection() = default;

    /** Any thread. */
    virtual void broadcastValue (double) = 0;
};

/** A service of the controller, filled before any script runs. Where a function is missing, scripts get undefined. */
struct ContentFactories
{
    std::function<juce::var (ScriptPanel&)> createCanvas;
    std::function<std::shared_ptr<TableModel> (ScriptHost*, const juce::var& metadata)> createTableModel;

    /** By the name of the content's method, such as "createPath". The text is the method's argument, if it has one. */
    std::map<juce::String, std::function<juce::var (Content&, const juce::String&)>> objectCreators;

    std::function<std::shared_ptr<GlobalCableConnection> (const juce::String& cableId, const juce::String& targetId)> connectToCable;
    std::function<juce::StringArray()> getCableIds;

    /** Offers copies of the files to other programs while the mouse drags them out of the window, and calls the function,
        if there is one, once the drag has ended. Message thread. Missing, no panel drags files out. */
    std::function<void (const juce::StringArray& paths, std::function<void()> whenFinished)> dragFilesOut;
};
} // namespace vexa
