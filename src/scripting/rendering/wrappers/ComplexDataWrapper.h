#pragma once

#include "data/ComplexDataUIBase.h"
#include "scripting/rendering/wrappers/Wrappers.h"

namespace vexa::ScriptCreatedComponentWrappers
{
/** For an editor of a data object. It follows the component to whatever object that is to show. */
template <typename Model, typename Editor>
class ComplexDataWrapper : public WrapperFor<Model, Editor>, private ComplexDataUIBase::SourceListener
{
public:
    ~ComplexDataWrapper() override
    {
        this->model.getSourceWatcher().removeSourceListener (this);
        this->control.setEditedObject (nullptr);
    }

protected:
    ComplexDataWrapper (ScriptContentComponent& parent, ScriptComponent& component)
        : WrapperFor<Model, Editor> (parent, component, std::make_unique<Editor>())
    {
        this->model.getSourceWatcher().addSourceListener (this);
        showCurrentData();
    }

    void applyProperty (int index, const juce::var& value) override
    {
        if (index == Model::tooltip)
            this->control.setTooltip (value);
        else if (index == Model::processorId)
            showCurrentData();
    }

private:
    void sourceHasChanged (ComplexDataUIBase*, ComplexDataUIBase*) final { this->propertyChanged (Model::processorId); }

    void showCurrentData()
    {
        if (const auto current = this->model.getUsedDataObject(); current != shownData)
        {
            this->control.setEditedObject (current.get());
            shownData = current;
        }
    }

    ComplexDataUIBase::Ptr shownData; // the editor holds it weakly, and the script's thread may drop it
};
} // namespace vexa::ScriptCreatedComponentWrappers
