/*
 * Picks the component that shows a given data object, creates it and connects it.
 * makeEditorComponent() decides by the object's class, createDisplayComponent() by the type of a
 * ring buffer's property object, and createAudioEditor() by the buffer's provider id. The last one
 * reads a process-wide table that registerXYZEditor() fills, and a mutex guards both sides.
 */
#include "ui/widgets/editors/ComplexDataEditors.h"

#include "ui/widgets/audio/MultiChannelAudioBufferDisplay.h"
#include "ui/widgets/audio/XYZMultiChannelAudioBufferEditor.h"
#include "ui/widgets/displays/AhdsrGraph.h"
#include "ui/widgets/displays/AnalyserDisplays.h"
#include "ui/widgets/displays/FilterGraph.h"
#include "ui/widgets/displays/ModPlotter.h"
#include "ui/widgets/displays/OscillatorDisplay.h"
#include "ui/widgets/editors/SliderPack.h"
#include "ui/widgets/editors/TableEditor.h"

namespace vexa
{
namespace
{
using Editor = std::unique_ptr<juce::Component>;

struct XYZEditors
{
    std::mutex lock;
    std::map<juce::String, Editor (*)()> creators;
};

// A static inside the function is built on first use, so registering works even during the
// start-up of other static objects.
XYZEditors& getXYZEditors()
{
    static XYZEditors editors;
    return editors;
}

// An editor that is not an EditorBase comes back unconnected, and a null one stays null.
Editor connect (Editor editor, ComplexDataUIBase& object)
{
    if (auto* base = dynamic_cast<ComplexDataUIBase::EditorBase*> (editor.get()))
        base->setEditedObject (&object);

    return editor;
}

template <typename Type>
Editor make (ComplexDataUIBase& object)
{
    return connect (std::make_unique<Type>(), object);
}
} // namespace

Editor makeEditorComponent (ComplexDataUIBase* object)
{
    // A null object fails each of these casts and reaches the null return at the end.
    if (dynamic_cast<Table*> (object) != nullptr)
        return make<TableEditor> (*object);

    if (dynamic_cast<SliderPackData*> (object) != nullptr)
        return make<SliderPack> (*object);

    // The plain waveform display serves a buffer that offers no providers.
    if (auto* audio = dynamic_cast<MultiChannelAudioBuffer*> (object))
        return audio->getAvailableXYZProviders().isEmpty() ? make<MultiChannelAudioBufferDisplay> (*audio)
                                                           : make<XYZMultiChannelAudioBufferEditor> (*audio);

    if (dynamic_cast<FilterDataObject*> (object) != nullptr)
        return make<FilterGraph> (*object);

    if (auto* ring = dynamic_cast<SimpleRingBuffer*> (object))
        return createDisplayComponent (*ring);

    return nullptr;
}

Editor createAudioEditor (MultiChannelAudioBuffer& buffer)
{
    // Only the lookup is done under the lock. The creator runs after its release, so it may call
    // registerXYZEditor() itself without a deadlock on the non-recursive mutex.
    auto* const create = [&]
    {
        auto& editors = getXYZEditors();
        const std::scoped_lock guard (editors.lock);
        const auto found = editors.creators.find (buffer.getXYZProviderId());
        return found != editors.creators.end() ? found->second : nullptr;
    }();

    // An id that nobody registered falls back on the waveform display.
    return create != nullptr ? connect (create(), buffer) : make<MultiChannelAudioBufferDisplay> (buffer);
}

Editor createDisplayComponent (SimpleRingBuffer& buffer)
{
    namespace ui = nodalis::analyse::ui;
    using Type = SimpleRingBuffer::DisplayType;

    switch (buffer.getPropertyObject()->getTypeIndex())
    {
        case Type::Ahdsr: return make<AhdsrGraph> (buffer);
        case Type::Spectrum: return make<ui::simple_fft_display> (buffer);
        case Type::Oscilloscope: return make<ui::simple_osc_display> (buffer);
        case Type::Goniometer: return make<ui::simple_gon_display> (buffer);
        case Type::Oscillator: return make<OscillatorDisplay> (buffer);
        // These types share the ModPlotter below, as does any index outside the enum. Without a
        // default case, a compiler can warn about a type that is not listed.
        case Type::Plain:
        case Type::ModPlotter:
        case Type::AttackRelease: break;
    }

    return make<ModPlotter> (buffer);
}

void registerXYZEditor (const juce::String& providerId, Editor (*create)())
{
    auto& editors = getXYZEditors();
    const std::scoped_lock guard (editors.lock);
    // Registering an id again replaces its creator. Editors that already exist are not touched.
    editors.creators[providerId] = create;
}
} // namespace vexa
