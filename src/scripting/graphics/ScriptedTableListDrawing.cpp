/*
 * Draws a table list's rows, cells and header by calling draw() with a hook, a lambda that fills
 * an object with the properties a script reads, and a lambda that paints the native default
 * through ScriptTableListModel. Rows and cells get their Data from the caller and pass no
 * component, while the two header methods pass the header and look its Data up. The lambdas
 * capture the arguments by reference, so they are good only while the method that made them runs.
 * The property names are what scripts see: renaming one breaks scripts that read it.
 */
#include "scripting/graphics/ScriptedLookAndFeelDispatch.h"

namespace vexa::ScriptingObjects
{
namespace
{
using namespace LookAndFeelDispatch;
using Data = ScriptTableListModel::LookAndFeelData;

// Shared by the row, cell and header methods, so that a script finds the same colour properties
// whichever part it draws.
void putListColours (juce::DynamicObject& o, const Data& data)
{
    putDataColours (o, data.bgColour, data.itemColour1, data.itemColour2, data.textColour);
}
} // namespace

void ScriptedLookAndFeel::Laf::drawTableRowBackground (juce::Graphics& g, const Data& data, int rowNumber, int width, int height,
                                                        bool rowIsSelected, bool rowIsHovered)
{
    draw (
        *this, g, Hook::drawTableRowBackground, nullptr,
        [&] (juce::DynamicObject& o)
        {
            putListColours (o, data);
            o.setProperty ("rowIndex", rowNumber);
            o.setProperty ("selected", rowIsSelected);
            o.setProperty ("hover", rowIsHovered);
            // A rectangle made from a size alone starts at 0, 0: a row of 200 by 24 gives (0, 0,
            // 200, 24), whatever its row number.
            o.setProperty ("area", area (juce::Rectangle<int> (width, height)));
        },
        [&] { ScriptTableListModel::LookAndFeelMethods::drawTableRowBackground (g, data, rowNumber, width, height, rowIsSelected, rowIsHovered); });
}

void ScriptedLookAndFeel::Laf::drawTableCell (juce::Graphics& g, const Data& data, const juce::String& text, int rowNumber, int columnIndex,
                                               int width, int height, bool rowIsSelected, bool cellIsClicked, bool cellIsHovered)
{
    // The model counts columns from 0 already.
    draw (
        *this, g, Hook::drawTableCell, nullptr,
        [&] (juce::DynamicObject& o)
        {
            putListColours (o, data);
            o.setProperty ("text", text);
            o.setProperty ("rowIndex", rowNumber);
            o.setProperty ("columnIndex", columnIndex);
            o.setProperty ("selected", rowIsSelected);
            o.setProperty ("clicked", cellIsClicked);
            o.setProperty ("hover", cellIsHovered);
            o.setProperty ("area", area (juce::Rectangle<int> (width, height)));
        },
        [&]
        {
            ScriptTableListModel::LookAndFeelMethods::drawTableCell (g, data, text, rowNumber, columnIndex, width, height, rowIsSelected,
                                                                     cellIsClicked, cellIsHovered);
        });
}

void ScriptedLookAndFeel::Laf::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    draw (
        *this, g, Hook::drawTableHeaderBackground, &header,
        [&] (juce::DynamicObject& o)
        {
            // The arguments hold the header but no Data, so the colours have to be found through
            // the header.
            putListColours (o, ScriptTableListModel::findHeaderData (header));
            o.setProperty ("area", localArea (header));
        },
        [&] { ScriptTableListModel::drawDefaultHeaderBackground (g, header); });
}

void ScriptedLookAndFeel::Laf::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName,
                                                       int columnId, int width, int height, bool isMouseOver, bool isMouseDown, int)
{
    draw (
        *this, g, Hook::drawTableHeaderColumn, &header,
        [&] (juce::DynamicObject& o)
        {
            // Kept in a local because both the colours and the sort state below come from it.
            const auto data = ScriptTableListModel::findHeaderData (header);
            putListColours (o, data);
            o.setProperty ("text", columnName);
            // JUCE column ids start at 1, since 0 is not a valid id. Id 3 becomes index 2, which
            // matches the "columnIndex" of the cells; "sortColumnId" below is passed on without
            // this shift.
            o.setProperty ("columnIndex", columnId - 1);
            o.setProperty ("hover", isMouseOver);
            o.setProperty ("down", isMouseDown);
            o.setProperty ("sortColumnId", data.sortColumnId);
            o.setProperty ("sortForwards", data.sortForwards);
            o.setProperty ("area", area (juce::Rectangle<int> (width, height)));
        },
        [&] { ScriptTableListModel::drawDefaultHeaderColumn (g, header, columnName, columnId, width, height); });
}
} // namespace vexa::ScriptingObjects
