/*
 * Keeps the functions, font and images that a script registers, and runs the functions when the
 * interface paints. invokeDrawFunction lets a function record into a Graphics object and replays
 * the recording on the real context, while invokeValueFunction hands back what a function returns.
 * The thread pool's paint lock keeps script functions from running while the script side changes
 * them, and dataLock covers short accesses to the members. Where both are held, the paint lock is
 * taken first, and dataLock is let go before a script runs or an image loads. Laf looks up the
 * controller's current object, LocalLaf a fixed one.
 */
#include "scripting/graphics/ScriptedLookAndFeel.h"

#include "base/threads/SpinReadWriteLock.h"
#include "core/controller/FontRegistry.h"
#include "core/controller/MainController.h"
#include "pools/expansions/ExpansionHandler.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/language/debug/DebugEntries.h"
#include "scripting/language/objects/WeakCallbackHolder.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTileContent.h"

namespace vexa::ScriptingObjects
{
namespace
{
// getName uses a Hook's value as the index into this list, so the names must stand in the order of
// the enum.
constexpr const char* hookNames[] = {
    "drawAlertWindow",
    "getAlertWindowMarkdownStyleData",
    "drawAlertWindowIcon",
    "drawPopupMenuBackground",
    "drawPopupMenuItem",
    "drawToggleButton",
    "drawRotarySlider",
    "drawLinearSlider",
    "drawDialogButton",
    "drawComboBox",
    "drawNumberTag",
    "createPresetBrowserIcons",
    "drawPresetBrowserBackground",
    "drawPresetBrowserDialog",
    "drawPresetBrowserColumnBackground",
    "drawPresetBrowserListItem",
    "drawPresetBrowserSearchBar",
    "drawPresetBrowserTag",
    "drawWavetableBackground",
    "drawWavetablePath",
    "drawTableBackground",
    "drawTablePath",
    "drawTablePoint",
    "drawTableRuler",
    "drawScrollbar",
    "drawMidiDropper",
    "drawThumbnailBackground",
    "drawThumbnailText",
    "drawThumbnailPath",
    "drawThumbnailRange",
    "drawThumbnailRuler",
    "getThumbnailRenderOptions",
    "drawAhdsrBackground",
    "drawAhdsrBall",
    "drawAhdsrPath",
    "drawKeyboardBackground",
    "drawWhiteNote",
    "drawBlackNote",
    "drawSliderPackBackground",
    "drawSliderPackFlashOverlay",
    "drawSliderPackRightClickLine",
    "drawSliderPackTextPopup",
    "getIdealPopupMenuItemSize",
    "drawTableRowBackground",
    "drawTableCell",
    "drawTableHeaderBackground",
    "drawTableHeaderColumn",
    "drawFilterDragHandle",
    "drawFilterBackground",
    "drawFilterPath",
    "drawFilterGridLines",
    "drawAnalyserBackground",
    "drawAnalyserPath",
    "drawAnalyserGrid",
    "drawMatrixPeakMeter",
};

// A name too few or too many stops the build, but two swapped names pass unnoticed.
static_assert (std::size (hookNames) == (size_t) ScriptedLookAndFeel::Hook::numHooks);

// A count and not a flag, because reads can nest: the end of an inner one must not hide that the
// outer one still runs. Being thread_local, it tells a thread only about its own reads.
thread_local int paintReadsOnThisThread = 0;

/** Holds the paint lock for writing if no other thread writes; a thread that writes already goes on under its lock, and
    one that reads it while it runs a script goes on without. */
class ScopedWriter
{
public:
    // The tests run from left to right, so enterWrite is not reached without a lock or while this
    // thread reads.
    explicit ScopedWriter (SpinReadWriteLock* l)
        : lock (l), holds (l != nullptr && ! ScriptedLookAndFeel::ScopedPaintRead::isActiveOnThisThread() && l->enterWrite())
    {
    }

    ~ScopedWriter()
    {
        // Only the writer that entered leaves again. A nested one has holds at false and so does
        // not open the lock under the outer one.
        if (holds)
            lock->exitWrite();
    }

private:
    SpinReadWriteLock* const lock;
    const bool holds;
};
} // namespace

//==============================================================================
ScriptedLookAndFeel::ScopedPaintRead::ScopedPaintRead() noexcept { ++paintReadsOnThisThread; }
ScriptedLookAndFeel::ScopedPaintRead::~ScopedPaintRead() { --paintReadsOnThisThread; }
bool ScriptedLookAndFeel::ScopedPaintRead::isActiveOnThisThread() noexcept { return paintReadsOnThisThread > 0; }

const juce::Array<juce::Identifier>& ScriptedLookAndFeel::getOverridableFunctionNames()
{
    // Built at the first call, and C++ makes sure that this happens once even if several threads
    // ask together. Afterwards the list is only read, so it needs no lock.
    static const auto names = []
    {
        juce::Array<juce::Identifier> list;

        for (const auto* name : hookNames)
            list.add (name);

        return list;
    }();

    return names;
}

// The hook must be a real one: numHooks lies one past the end of the list. The reference stays
// valid because the list is static.
const juce::Identifier& ScriptedLookAndFeel::getName (Hook hook) { return getOverridableFunctionNames().getReference ((int) hook); }

ScriptedLookAndFeel::ScriptedLookAndFeel (ScriptHost* host, MainController* controller, bool isGlobal)
    : ConstScriptingObject (host), ControlledObject (controller), functions (new juce::DynamicObject()), global (isGlobal)
{
    using L = ScriptedLookAndFeel;

    addMethod<&L::registerFunction> ("registerFunction");
    addMethod<&L::setGlobalFont> ("setGlobalFont");
    addMethod<&L::loadImage> ("loadImage");
    addMethod<&L::unloadAllImages> ("unloadAllImages");
    addMethod<&L::isImageLoaded> ("isImageLoaded");

    // A global object becomes the one that Laf::getScriptObject finds through the controller.
    // Another one is reached through the looks that createLocalLookAndFeel makes.
    if (global && controller != nullptr)
        controller->setCurrentScriptLookAndFeel (this);
}

ScriptedLookAndFeel::~ScriptedLookAndFeel()
{
    // A draw function must not run while the functions, the Graphics objects and the images go.
    const ScopedWriter writer (getPaintLock());
    const juce::SpinLock::ScopedLockType guard (dataLock);

    functions = juce::var();
    graphicsCache.clear();
    loadedImages.clear();
}

// Gives null without a controller or a pool, and callers have to allow for it: ScopedWriter and
// invokeValueFunction then go on without the lock.
SpinReadWriteLock* ScriptedLookAndFeel::getPaintLock() const
{
    // Found, never made: an object that goes while the controller shuts down must not start a new pool.
    auto* controller = getMainController();
    auto* pool = controller != nullptr ? controller->getServices().find<JavascriptThreadPool>() : nullptr;
    return pool != nullptr ? &pool->getLookupLock() : nullptr;
}

//==============================================================================
void ScriptedLookAndFeel::registerFunction (const juce::var& name, const juce::var& function)
{
    // An empty string makes no valid juce::Identifier, so it is turned away before one is built
    // from it. A name that is in the table already gets the new function in place of the old.
    if (! isCallableObject (function) || name.toString().isEmpty())
        return;

    const ScopedWriter writer (getPaintLock());

    {
        // The block ends dataLock before addDebugChild, so that this call does not run under a
        // spin lock.
        const juce::SpinLock::ScopedLockType guard (dataLock);

        if (auto* table = functions.getDynamicObject())
            table->setProperty (juce::Identifier (name.toString()), function);
    }

    addDebugChild (function);
}

void ScriptedLookAndFeel::setGlobalFont (const juce::String& fontName, float fontSize)
{
    auto* controller = getMainController();

    if (controller == nullptr)
        return;

    // "Default" gives the global font at its own height, which is not the one asked for here.
    const auto font = controller->getFonts().getFontFromString (fontName, fontSize).withHeight (fontSize);
    // Taken only now, so the font lookup above does not hold up a paint.
    const ScopedWriter writer (getPaintLock());
    const juce::SpinLock::ScopedLockType guard (dataLock);
    globalFont = font;
}

// The pretty name is the key, and the hash of the reference tells whether the entry still has the
// image asked for. Loading one file twice as "knob" loads it once; another file as "knob" then
// replaces the image in the same entry. A new name is added only if its image was found.
void ScriptedLookAndFeel::loadImage (const juce::String& reference, const juce::String& prettyName)
{
    auto* controller = getMainController();

    if (controller == nullptr)
        return;

    const PoolHelpers::Reference poolReference (controller, reference, FileHandlerBase::Images);
    const auto hash = poolReference.getHashCode();
    const auto load = [&] { return controller->getExpansionHandler().loadImageReference (poolReference); };

    const ScopedWriter writer (getPaintLock());

    for (auto& entry : loadedImages)
    {
        if (entry.prettyName != prettyName)
            continue;

        if (entry.referenceHash != hash)
        {
            // Loaded before dataLock is taken: other threads would spin for as long as the load
            // lasts. The paint lock is held all the while.
            auto image = load();
            const juce::SpinLock::ScopedLockType guard (dataLock);
            entry.image = std::move (image);
            entry.referenceHash = hash;
        }

        return;
    }

    auto image = load();

    if (! image)
    {
        DBG ("Image " + reference + " not found. ");
        return;
    }

    const juce::SpinLock::ScopedLockType guard (dataLock);
    loadedImages.push_back ({ std::move (image), prettyName, hash });
}

void ScriptedLookAndFeel::unloadAllImages()
{
    const ScopedWriter writer (getPaintLock());
    const juce::SpinLock::ScopedLockType guard (dataLock);
    loadedImages.clear();
}

bool ScriptedLookAndFeel::isImageLoaded (const juce::String& prettyName) const
{
    const juce::SpinLock::ScopedLockType guard (dataLock);
    return std::any_of (loadedImages.begin(), loadedImages.end(), [&] (const auto& entry) { return entry.prettyName == prettyName; });
}

// An unknown name and an entry without an image both give a null juce::Image, so the caller has to
// check the result. A juce::Image shares its pixels by reference count, so the returned one stays
// usable after unloadAllImages.
juce::Image ScriptedLookAndFeel::findLoadedImage (const juce::String& prettyName) const
{
    const juce::SpinLock::ScopedLockType guard (dataLock);

    for (const auto& entry : loadedImages)
        if (entry.prettyName == prettyName)
            return entry.image ? *entry.image.getData() : juce::Image();

    return {};
}

// The caller owns the look, and the look holds a reference to this object, which therefore lives
// at least as long.
std::unique_ptr<juce::LookAndFeel> ScriptedLookAndFeel::createLocalLookAndFeel() { return std::make_unique<LocalLaf> (*this); }

//==============================================================================
bool ScriptedLookAndFeel::hasFunction (const juce::Identifier& name) const
{
    const juce::SpinLock::ScopedLockType guard (dataLock);
    return hasFunctionLocked (name);
}

// The caller must hold dataLock. A juce::SpinLock cannot be entered twice by one thread, so
// calling hasFunction from under the lock would hang.
bool ScriptedLookAndFeel::hasFunctionLocked (const juce::Identifier& name) const
{
    // No copy: the last reference to a function of an old engine must not go on this thread while a compilation runs.
    auto* table = functions.getDynamicObject();
    const auto* function = table != nullptr ? table->getProperties().getVarPointer (name) : nullptr;
    return function != nullptr && isCallableObject (*function);
}

// The copy counts as a reference to the function, so the callers here make it under the paint lock
// and drop it before they let the lock go. The result is void if there is no such function.
juce::var ScriptedLookAndFeel::copyFunction (const juce::Identifier& name) const
{
    const juce::SpinLock::ScopedLockType guard (dataLock);
    return functions.getProperty (name, {});
}

juce::Font ScriptedLookAndFeel::getGlobalFont() const
{
    const juce::SpinLock::ScopedLockType guard (dataLock);
    return globalFont;
}

juce::String ScriptedLookAndFeel::getLastDrawError() const
{
    const juce::SpinLock::ScopedLockType guard (dataLock);
    return lastDrawError;
}

// Works in three steps: find or make the Graphics object for this component and name, let the
// script record into it if the paint lock can be had at once, then replay the recording. False
// means that nothing was drawn, because an error is stored or the function is missing. The result
// is true even if a writer held the lock or the script failed; the replay then uses whatever the
// handler holds.
bool ScriptedLookAndFeel::invokeDrawFunction (juce::Graphics& g, const juce::Identifier& name, const juce::var& drawObject,
                                              juce::Component* component)
{
    juce::ReferenceCountedObjectPtr<GraphicsObject> graphics;

    {
        const juce::SpinLock::ScopedLockType guard (dataLock);

        if (lastDrawError.isNotEmpty() || ! hasFunctionLocked (name))
            return false;

        // Component and name together form the key, so two components drawn by the same function
        // keep separate recordings, and so do two functions for one component.
        for (const auto& entry : graphicsCache)
            if (entry.component == component && entry.name == name)
                graphics = entry.graphics;
    }

    if (graphics == nullptr)
    {
        // Made before dataLock is taken again, so that the constructor does not run under a spin
        // lock.
        graphics = new GraphicsObject (getScriptHost(), getMainController(), this);
        const juce::SpinLock::ScopedLockType guard (dataLock);
        graphicsCache.push_back ({ graphics, name, component });
    }

    // A switched-off lock, or the writer's own thread, runs the function as a free lock does.
    if (const SpinReadWriteLock::ScopedTryReadLock reading (getPaintLock()); reading)
    {
        // Marks the thread as inside a script, so a call such as registerFunction or loadImage
        // from the draw function does not try to enter the paint lock for writing while this
        // thread reads it.
        const ScopedPaintRead runningScript;
        auto* object = drawObject.getDynamicObject();

        if (component != nullptr && object != nullptr)
        {
            // What the hook has put into the object wins: the parent's name and the component's
            // properties only fill gaps.
            if (auto* parent = component->getParentComponent(); parent != nullptr && ! object->hasProperty ("parentName"))
                object->setProperty ("parentName", parent->getName());

            // JUCE keeps the colours set on a component among its properties, under names that
            // start with jcclr, and these are left out.
            for (const auto& property : component->getProperties())
                if (! property.name.toString().contains ("jcclr") && ! object->hasProperty (property.name))
                    object->setProperty (property.name, property.value);
        }

        auto* host = getScriptHost();
        auto* engine = host != nullptr ? host->getScriptEngine() : nullptr;

        {
            const juce::SpinLock::ScopedLockType guard (dataLock);
            lastDrawError = {};
        }

        auto result = juce::Result::ok();

        // The function is held only while no compilation can run.
        if (const auto function = copyFunction (name); engine != nullptr && isCallableObject (function))
        {
            // The recording runs from here to flush, which is called only after a run without an
            // error. A function that fails halfway does not get that far.
            graphics->getHandler().beginDrawing();
            // NativeFunctionArgs keeps just a pointer to the arguments, so the array must outlive
            // the call.
            const juce::var arguments[] = { juce::var (graphics.get()), drawObject };
            engine->invokeWithThisObject (function, juce::var::NativeFunctionArgs (juce::var (this), arguments, 2), &result);
        }
        else
        {
            // Also reached if the function was taken away between the test at the top and this
            // point.
            result = juce::Result::fail ("The script has gone");
        }

        if (result.wasOk())
        {
            graphics->getHandler().flush();
        }
        else
        {
            const juce::SpinLock::ScopedLockType guard (dataLock);
            // The stored text must not be empty, as an empty one means that no error has happened.
            // While it is set, the test at the top makes further calls return false without
            // running the script.
            lastDrawError = result.getErrorMessage().isNotEmpty() ? result.getErrorMessage() : juce::String ("Error");
        }
    }

    // The paint lock is free again by now: the replay needs the recorded actions but no script, so
    // a compilation can go on beside it.
    DrawActions::Handler::Iterator iterator (&graphics->getHandler());

    if (component != nullptr)
    {
        iterator.render (g, *component);
    }
    else
    {
        // With no component to render for, the actions are performed one after another straight on
        // the context.
        while (auto action = iterator.getNextAction())
            action->perform (g);
    }

    return true;
}

juce::var ScriptedLookAndFeel::invokeValueFunction (const juce::Identifier& name, const juce::var& argument)
{
    // A quick way out that does not wait for the paint lock. The function is tested again under
    // the lock, since it can change in the meantime.
    if (! hasFunction (name))
        return {};

    auto* paintLock = getPaintLock();
    // Waits for the lock, where the draw functions only try it: there is no earlier result to use
    // instead. The optional allows for a missing lock and, declared out here, holds an existing
    // one until the method returns.
    std::optional<SpinReadWriteLock::ScopedReadLock> reading;

    if (paintLock != nullptr)
        reading.emplace (*paintLock);

    auto* host = getScriptHost();
    auto* engine = host != nullptr ? host->getScriptEngine() : nullptr;
    const auto function = copyFunction (name);

    if (engine == nullptr || ! isCallableObject (function))
        return {};

    // A failed run gives void, and its message goes nowhere: value functions never stop the object from drawing.
    const ScopedPaintRead runningScript;
    const juce::var arguments[] = { argument };
    auto result = juce::Result::ok();
    const auto value = engine->invokeWithThisObject (function, juce::var::NativeFunctionArgs (juce::var (this), arguments, 1), &result);
    return result.wasOk() ? value : juce::var();
}

//==============================================================================
juce::var ScriptedLookAndFeel::getFunctionAt (int index, juce::Identifier* name) const
{
    const juce::SpinLock::ScopedLockType guard (dataLock);
    auto* table = functions.getDynamicObject();

    // The debugger's entries keep their index while the table can change, so it may be out of
    // date. The result is then void and name is left as it was.
    if (table == nullptr || ! juce::isPositiveAndBelow (index, table->getProperties().size()))
        return {};

    if (name != nullptr)
        *name = table->getProperties().getName (index);

    return table->getProperties().getValueAt (index);
}

int ScriptedLookAndFeel::getChildCount() const
{
    const juce::SpinLock::ScopedLockType guard (dataLock);
    auto* table = functions.getDynamicObject();
    return table != nullptr ? table->getProperties().size() : 0;
}

// The entry may outlive this object, so its lambda holds a weak reference and gives void once the
// object has gone. It looks the function up by index at each read and so keeps none alive. The
// name for drawComboBox reads "%PARENT%.drawComboBox".
juce::ReferenceCountedObjectPtr<DebugInformationBase> ScriptedLookAndFeel::getChildElement (int index)
{
    juce::Identifier name;
    getFunctionAt (index, &name);

    const auto read = [self = juce::WeakReference<ScriptedLookAndFeel> (this), index]
    { return self != nullptr ? self->getFunctionAt (index) : juce::var(); };

    return new LambdaValueInformation (read, "%PARENT%." + name.toString(), {}, DebugInformation::Variables);
}

// Gives the place of the first function in the table that knows its own. A location at position 0
// without a file name counts as unknown and is passed over; if no function has a better one, the
// default location is returned.
DebugableObjectBase::Location ScriptedLookAndFeel::locate() const
{
    for (int i = 0; i < getChildCount(); ++i)
        if (auto* located = dynamic_cast<DebugableObjectBase*> (getFunctionAt (i).getObject()))
            if (const auto location = located->locate(); location.position != 0 || location.fileName.isNotEmpty())
                return location;

    return {};
}

//==============================================================================
ScriptedLookAndFeel::Laf::Laf (MainController* controller) : ControlledObject (controller) {}

ScriptedLookAndFeel::Laf::~Laf() = default;

ScriptedLookAndFeel::Ptr ScriptedLookAndFeel::Laf::getScriptObject() const
{
    auto* controller = getMainController();

    if (controller == nullptr)
        return nullptr;

    // The cast gives null if the controller's current object is of another kind, which callers
    // treat like having none.
    return dynamic_cast<ScriptedLookAndFeel*> (controller->getCurrentScriptLookAndFeel().get());
}

// Returns a counted pointer and not a bool, so the object that passed the test stays alive while
// the caller uses it.
ScriptedLookAndFeel::Ptr ScriptedLookAndFeel::Laf::findFunction (Hook hook) const
{
    auto object = getScriptObject();
    return object != nullptr && object->hasFunction (getName (hook)) ? object : Ptr();
}

// A colour not set on the component itself gives 0, where findColour alone would fall back on a
// colour from elsewhere. The value is widened to int64, because opaque white, 0xffffffff, would
// turn into -1 as an int.
void ScriptedLookAndFeel::Laf::putComponentColour (juce::DynamicObject& drawObject, const juce::Identifier& key,
                                                   const juce::Component& component, int colourId)
{
    const auto colour = component.isColourSpecified (colourId) ? component.findColour (colourId).getARGB() : 0u;
    drawObject.setProperty (key, (juce::int64) colour);
}

// Sets nothing and returns false if the component is in no tile, the tile has no content or the
// content has no type id.
bool ScriptedLookAndFeel::Laf::putParentTileType (const juce::Component& component, juce::DynamicObject& drawObject)
{
    const auto* tile = findParentFloatingTile (&component);
    const auto* content = tile != nullptr ? tile->getCurrentFloatingPanel() : nullptr;
    const auto type = content != nullptr ? content->getPanelTypeId() : juce::Identifier();

    if (type.isNull())
        return false;

    drawObject.setProperty ("parentType", type.toString());
    return true;
}

// This getter and the ones below all end in getAlertWindowFont, so a single setGlobalFont call
// reaches buttons, combo boxes, menus and alert windows. The arguments are ignored, and the font
// keeps its height whatever the size of the button.
juce::Font ScriptedLookAndFeel::Laf::getTextButtonFont (juce::TextButton&, int) { return getAlertWindowFont(); }
juce::Font ScriptedLookAndFeel::Laf::getComboBoxFont (juce::ComboBox&) { return getAlertWindowFont(); }
juce::Font ScriptedLookAndFeel::Laf::getPopupMenuFont() { return getAlertWindowFont(); }
juce::Font ScriptedLookAndFeel::Laf::getAlertWindowTitleFont() { return getAlertWindowFont(); }
juce::Font ScriptedLookAndFeel::Laf::getAlertWindowMessageFont() { return getAlertWindowFont(); }

juce::Font ScriptedLookAndFeel::Laf::getAlertWindowFont()
{
    const auto object = getScriptObject();
    // Without a script object the font is JUCE's default at a height of 14.
    return object != nullptr ? object->getGlobalFont() : juce::Font (14.0f);
}

//==============================================================================
ScriptedLookAndFeel::LocalLaf::LocalLaf (ScriptedLookAndFeel& target) : Laf (target.getMainController()), object (&target)
{
    // Counts how many of the object's references belong to looks, which getScriptObject below
    // compares with the total. It has to change together with the reference that the look holds.
    ++target.numLocalLooks;
}

// The body runs before the member reference is released, so the object is still there to be
// counted down.
ScriptedLookAndFeel::LocalLaf::~LocalLaf() { --object->numLocalLooks; }

// An object held by the script and two looks has three references against two looks and is
// returned. Once the script lets go, two against two gives null, and the look behaves as if there
// were no script object.
ScriptedLookAndFeel::Ptr ScriptedLookAndFeel::LocalLaf::getScriptObject() const
{
    // Held by its looks alone, the object has gone for the script.
    return object->getReferenceCount() > object->numLocalLooks ? object : nullptr;
}

} // namespace vexa::ScriptingObjects
