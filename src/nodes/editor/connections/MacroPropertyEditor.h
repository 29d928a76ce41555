#pragma once

#include "base/valuetree/Listeners.h"
#include "nodes/editor/NodeComponentFactory.h"
#include "nodes/editor/PropertyEditor.h"
#include "ui/style/look_and_feel/BlackTextButtonLookAndFeel.h"
#include "ui/widgets/controls/VexaShapeButton.h"

namespace nodalis
{
class Parameter;

/** The popup that edits a parameter or a modulation source and lists its connections.

    In list mode (a container's macro parameter, or a node's "ModulationTargets") it lists what the source drives, and
    follows that list while open. In target mode (a plain parameter) it lists the macro connections that drive the
    parameter, titled by their source, follows them while open, and "Add connection" connects it to a macro or a
    modulation source of an enclosing container. Message thread.
*/
class MacroPropertyEditor : public juce::Component, private juce::TextEditor::Listener, private juce::Button::Listener
{
public:
    /** One connection: its properties, a delete button, and a button that goes to its target node. */
    class ConnectionEditor : public juce::Component, public juce::Button::Listener
    {
    public:
        ConnectionEditor (NodeBase* node, juce::ValueTree connection, bool showSource);
        ~ConnectionEditor() override;

        /** The source as container id + "." + macro id with the flag, else the target as "NodeId.ParameterId". */
        static juce::String getTitle (bool showSource, const juce::ValueTree& connection);

        juce::ValueTree getConnection() const { return data; }
        juce::Colour getNodeColour() const noexcept { return juce::Colour ((juce::uint32) nodeColour); }
        PropertyEditor& getPropertyEditor() noexcept { return propertyEditor; }
        vexa::VexaShapeButton& getDeleteButton() noexcept { return deleteButton; }
        vexa::VexaShapeButton& getGotoButton() noexcept { return gotoButton; }

        /** Both post their action, so that the editor is never deleted inside its own click. */
        void buttonClicked (juce::Button*) override;
        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        juce::WeakReference<NodeBase> node;
        juce::ValueTree data;
        NodeComponentFactory factory;
        vexa::VexaShapeButton deleteButton, gotoButton;
        PropertyEditor propertyEditor;
        const bool showSource;
        int nodeColour = 0;
    };

    /** The scrolled part: the title "Connections", the search field, and the connection editors from y = 84 down. */
    class Content : public juce::Component
    {
    public:
        explicit Content (MacroPropertyEditor&);
        ~Content() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        juce::TextEditor searchField;

    private:
        MacroPropertyEditor& parent;
        juce::Path icon;
    };

    MacroPropertyEditor (NodeBase* node, juce::ValueTree data, const juce::Identifier& childId);
    ~MacroPropertyEditor() override;

    bool isListMode() const noexcept { return listMode; }
    const juce::Array<juce::ValueTree>& getConnections() const noexcept { return connections; }
    const juce::OwnedArray<ConnectionEditor>& getConnectionEditors() const noexcept { return connectionEditors; }
    Content& getContent() noexcept { return content; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::TextButton& getAddButton() noexcept { return addButton; }
    juce::Component& getResizer() noexcept { return resizer; }

    /** The height of the list: 110 per connection and 100 more, capped at 700; 10 without connections. */
    int getListHeight() const noexcept;

    /** The list's height, the add button's in target mode, and the property editor's. */
    int getDefaultHeight() const noexcept;

    void rebuildConnectionEditors();

    /** The sources that "Add connection" offers, nearest container first: its macros under "Connect to Macro
        Parameter" (ids from 9000), the modulation sources among its children under "Connect to Modulation" (from 12000).
    */
    juce::PopupMenu createAddMenu() const;
    void handleAddMenuResult (int result);

    void resized() override;

private:
    struct Source
    {
        juce::String levelId, sourceId;
    };

    void textEditorTextChanged (juce::TextEditor&) override;
    void buttonClicked (juce::Button*) override;
    void collectSources (juce::Array<Source>& macros, juce::Array<Source>& modulators) const;

    /** Target mode: the connections of every macro that drives the parameter, nearest container first. */
    void collectTargetConnections();

    juce::String searchFilter;
    bool listMode = false;
    juce::WeakReference<Parameter> parameter;
    juce::WeakReference<NodeBase> node;
    juce::ValueTree connectionList;
    vexa::valuetree::ChildListener connectionListListener;
    vexa::valuetree::RecursiveTypedChildListener targetConnectionListener;
    juce::Array<juce::ValueTree> connections;
    int sizedForConnections = 0;
    PropertyEditor propertyEditor;
    juce::OwnedArray<ConnectionEditor> connectionEditors;
    juce::Viewport viewport;
    Content content;
    juce::ComponentBoundsConstrainer constrainer;
    juce::ResizableCornerComponent resizer { this, &constrainer };
    vexa::BlackTextButtonLookAndFeel addLaf;
    juce::TextButton addButton { "Add connection" };

    JUCE_DECLARE_WEAK_REFERENCEABLE (MacroPropertyEditor)
};
} // namespace nodalis
