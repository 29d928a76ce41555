#pragma once

#include "data/ExternalData.h"
#include "ui/tiles/panels/PanelWithProcessorConnection.h"

namespace vexa
{
/** Shows one data object of a module through the editor or display that the object makes for itself: the tables and
    slider packs of any module, or the one object of a module type (the analyser's filter, the envelope's display).
*/
class ComplexDataEditorPanel : public PanelWithProcessorConnection
{
public:
    using DataType = plyx::ExternalData::DataType;

    struct Kind
    {
        const char* typeId;
        DataType dataType;
        const char* processorTypeId = nullptr; ///< Null: any module that holds data of the type.
    };

    ComplexDataEditorPanel (FloatingTile* parent, Kind);

    juce::Identifier getPanelTypeId() const override { return kind.typeId; }
    juce::Identifier getProcessorTypeId() const override;
    bool hasSubIndex() const override { return kind.processorTypeId == nullptr; }

    /** "Table1", "SliderPack2" and so on. */
    static juce::String getIndexName (DataType, int index);

protected:
    std::unique_ptr<juce::Component> createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& ids) override;
    void fillIndexList (juce::StringArray& names) override;

private:
    const Kind kind;
};

struct TableEditorPanel final : ComplexDataEditorPanel
{
    static constexpr auto typeId = "TableEditor";
    explicit TableEditorPanel (FloatingTile* parent) : ComplexDataEditorPanel (parent, { typeId, DataType::Table }) {}
};

struct SliderPackPanel final : ComplexDataEditorPanel
{
    static constexpr auto typeId = "SliderPackEditor";
    explicit SliderPackPanel (FloatingTile* parent) : ComplexDataEditorPanel (parent, { typeId, DataType::SliderPack }) {}
};

/** An envelope's display ring buffer, drawn as its curve in the panel's colours. An envelope without one shows nothing. */
class AhdsrGraphPanel final : public ComplexDataEditorPanel
{
public:
    static constexpr auto typeId = "AHDSRGraph";
    explicit AhdsrGraphPanel (FloatingTile* parent);

protected:
    std::unique_ptr<juce::Component> createContentComponent (int index) override;
};
} // namespace vexa
