/*
 * Resolves library names to shared DspFactory objects and makes script-visible modules from them.
 * A LibraryLoader passes a name to the registry, which finds a static library or loads a dynamic
 * one under its lock; createModule() on the result then wraps a module in a DspInstance. The
 * instance calls back into createDspObject() and destroyDspObject(), so that a module is destroyed
 * by the library that made it. Recompiling a dynamic library needs an order: unloadToRecompile()
 * empties the live instances before it closes the library, and reloadAfterRecompile() opens it
 * again for new modules.
 */
#include "nodes/graph/modules/DspFactory.h"

#include "base/files/SafeFiles.h"
#include "base/platform/Platform.h"
#include "core/controller/MainController.h"
#include "core/controller/files/ProjectHandler.h"
#include "core/processors/Processor.h"
#include "nodes/graph/modules/DspBaseObject.h"
#include "nodes/graph/modules/DspInstance.h"
#include "nodes/graph/modules/ScriptingDsp.h"

namespace vexa
{
namespace
{
/** The exports of a dynamic library, as this system calls them. */
using InitialiseFunction = int (*) (const char* args);
using CreateFunction = DspBaseObject* (*) (const char* name);
using DestroyFunction = void (*) (DspBaseObject*);

/** A null-terminated list of names that the library holds. */
using ModuleListFunction = const char* const* (*) ();

// The cast is unchecked: the export must have the signature that Function names. A library object
// that failed to open or was closed has a null handle and gives null, so callers test the pointer
// before they call it.
template <typename Function>
Function findExport (juce::DynamicLibrary* library, const char* name)
{
    return library != nullptr && library->getNativeHandle() != nullptr ? reinterpret_cast<Function> (library->getFunction (name)) : nullptr;
}
} // namespace

//==============================================================================
DspFactory::DspFactory() : ConstScriptingObject (nullptr)
{
    addMethod ("createModule", [] (DspFactory& f, const juce::String& name) { return f.createModule (name); });
    addMethod ("getModuleList", [] (DspFactory& f) { return f.getModuleList(); });
    addMethod ("getErrorCode", [] (DspFactory& f) { return f.getErrorCode(); });
}

DspFactory::~DspFactory() = default;

// If initialiseModule() throws, the counted pointer releases the half-made instance on the way
// out, and its destructor takes it off a dynamic library's list. The processor is handed over here
// once, so a later setProcessor() on the library doesn't reach instances that exist already.
juce::var DspFactory::createModule (const juce::String& name)
{
    juce::ReferenceCountedObjectPtr<DspInstance> instance (new DspInstance (*this, name));
    instance->setProcessor (getProcessor());
    instance->setInstanceId (name);
    instance->initialiseModule();
    return juce::var (instance.get());
}

void DspFactory::setProcessor (Processor* p) { processor = p; }
Processor* DspFactory::getProcessor() const { return processor.get(); }

//==============================================================================
void StaticDspFactory::registerModule (const juce::Identifier& id, Creator creator)
{
    // The two arrays run in parallel and must grow together. An id registered twice keeps its
    // first creator, as the search stops at the first match.
    ids.add (id);
    creators.add (creator);
}

DspBaseObject* StaticDspFactory::createDspObject (const juce::String& name)
{
    // A juce::Identifier must not be made from an empty string, so this test comes before the
    // search.
    if (name.isEmpty())
        return nullptr;

    const auto index = ids.indexOf (juce::Identifier (name));
    return index >= 0 ? creators[index]() : nullptr;
}

// Matches the new in the creators that registerModules() adds; the virtual destructor of
// DspBaseObject makes the delete through the base pointer valid.
void StaticDspFactory::destroyDspObject (DspBaseObject* object) { delete object; }

juce::var StaticDspFactory::getModuleList()
{
    juce::Array<juce::var> list;

    for (const auto& id : ids)
        list.add (id.toString());

    return list;
}

//==============================================================================
juce::Identifier VexaCoreDspFactory::getId() const
{
    static const juce::Identifier id ("core");
    return id;
}

void VexaCoreDspFactory::registerModules()
{
    using namespace ScriptingDsp;

    // The pointer argument only carries a type from which Module is deduced, and is never
    // dereferenced. The inner lambda captures nothing, which is what lets it convert to the plain
    // function pointer Creator.
    const auto add = [this]<typename Module> (const char* id, Module*)
    { registerModule (id, [] () -> DspBaseObject* { return new Module(); }); };

    add ("delay", (Delay*) nullptr);
    add ("smoother", (SignalSmoother*) nullptr);
    add ("smoothed_gainer", (SmoothedGainer*) nullptr);
    add ("stereo", (StereoWidener*) nullptr);
    add ("sine", (SineGenerator*) nullptr);
    add ("noise", (NoiseGenerator*) nullptr);
    add ("allpass", (Allpass*) nullptr);
    add ("ms_encoder", (MidSideEncoder*) nullptr);
    add ("peak_meter", (PeakMeter*) nullptr);
    add ("additive_synth", (AdditiveSynthesiser*) nullptr);
    add ("glitch_creator", (GlitchCreator*) nullptr);
    add ("biquad", (Biquad*) nullptr);
}

//==============================================================================
DynamicDspFactory::DynamicDspFactory (const juce::File& folder, const juce::String& libraryName, const juce::String& arguments)
    : dataFolder (folder), name (libraryName), args (arguments), id (libraryName.isNotEmpty() ? juce::Identifier (libraryName) : juce::Identifier())
{
    // A failed load doesn't throw: the object exists with an error code, which scripts compare
    // with the constants below. DspInstance::initialiseModule() refuses to make a module while the
    // code isn't 0.
    loadLibrary();

    addMethod ("unloadToRecompile", [] (DynamicDspFactory& f) { f.unloadToRecompile(); });
    addMethod ("reloadAfterRecompile", [] (DynamicDspFactory& f) { f.reloadAfterRecompile(); });

    addConstant ("LoadingSuccessful", (int) ErrorCode::LoadingSuccessful);
    addConstant ("Uninitialised", (int) ErrorCode::Uninitialised);
    addConstant ("MissingLibrary", (int) ErrorCode::MissingLibrary);
    addConstant ("NoValidLibrary", (int) ErrorCode::NoValidLibrary);
    addConstant ("NoVersionMatch", (int) ErrorCode::NoVersionMatch);
}

// Instances hold a counted reference to their library, so this runs after the last of them has let
// go of it.
DynamicDspFactory::~DynamicDspFactory() { library.reset(); }

std::optional<juce::File> DynamicDspFactory::getLibraryFile (const juce::File& folder, const juce::String& libraryName)
{
    // A plain file name only: nothing that reaches into another folder.
    if (libraryName.isEmpty() || libraryName.containsAnyOf ("/\\:") || libraryName == "." || libraryName == "..")
        return std::nullopt;

#if JUCE_WINDOWS
    // The name "reverb" gives dll/reverb_x64.dll below the data folder.
    const auto folderName = "dll", suffix = "_x64.dll";
#elif JUCE_MAC
    // The name "reverb" gives lib/reverb.dylib below the data folder.
    const auto folderName = "lib", suffix = ".dylib";
#else
    const auto folderName = "lib";
    const auto* suffix = platform::getLibrarySuffix();
#endif

    const auto libraryFolder = folder.getChildFile (folderName);

    if (! libraryFolder.isDirectory())
        return std::nullopt;

    return getPathBelow (libraryFolder, libraryName + suffix);
}

// Both callers start without a library object, and a missing file leaves it so. A file without
// "initialise" leaves an object and NoValidLibrary. Otherwise the library's own return value
// becomes the error code, with 0 as success.
void DynamicDspFactory::loadLibrary()
{
    const auto file = getLibraryFile (dataFolder, name);

    if (! file.has_value() || ! file->existsAsFile())
    {
        errorCode = (int) ErrorCode::MissingLibrary;
        return;
    }

    // A file that doesn't open as a library has no "initialise" either.
    library = std::make_unique<juce::DynamicLibrary>();
    library->open (file->getFullPathName());

    auto initialise = findExport<InitialiseFunction> (library.get(), "initialise");

    if (initialise == nullptr)
    {
        errorCode = (int) ErrorCode::NoValidLibrary;
        return;
    }

    unloadedForRecompile = false;
    // The library gets a pointer into args, a const member that keeps its text for the life of
    // this object.
    errorCode = initialise (args.toRawUTF8());
}

juce::var DynamicDspFactory::createModule (const juce::String& moduleName)
{
    // Unloading doesn't change the error code, which may still be 0, so initialiseModule() alone
    // wouldn't notice that the library is closed.
    if (unloadedForRecompile)
        throw juce::String ("Can't load modules for \"unloaded for recompile\" Libraries");

    return DspFactory::createModule (moduleName);
}

DspBaseObject* DynamicDspFactory::createDspObject (const juce::String& moduleName)
{
    // The export is looked up afresh for every call, so no function pointer outlives a recompile.
    // A missing export gives null, which the instance reports as a module that wasn't found.
    auto create = findExport<CreateFunction> (library.get(), "createDspObject");
    return create != nullptr ? create (moduleName.toRawUTF8()) : nullptr;
}

void DynamicDspFactory::destroyDspObject (DspBaseObject* object)
{
    // The object was made on the library's side, so it goes back there rather than to delete.
    // After a close the lookup gives null and nothing is destroyed, hence modules must be released
    // before it.
    if (auto destroy = findExport<DestroyFunction> (library.get(), "destroyDspObject"); destroy != nullptr && object != nullptr)
        destroy (object);
}

juce::var DynamicDspFactory::getModuleList()
{
    // There is no library object after a missing file or releaseLibrary(); scripts then get
    // undefined instead of an error.
    if (library == nullptr)
        return juce::var::undefined();

    auto list = findExport<ModuleListFunction> (library.get(), "getModuleList");

    // A library built without the export: scripts get this text as the call's error, so it stays word for word.
    if (list == nullptr)
        throw "getModuleList not implemented in Dynamic Library " + name;

    juce::Array<juce::var> names;

    // A null list gives an empty array. Otherwise the walk ends at the first null entry, so the
    // library must supply that terminator.
    if (const auto* entries = list())
        for (; *entries != nullptr; ++entries)
            names.add (juce::String::fromUTF8 (*entries));

    return names;
}

void DynamicDspFactory::releaseLibrary() { library.reset(); }

void DynamicDspFactory::unloadToRecompile()
{
    if (unloadedForRecompile)
        return;

    // The instances give up their modules first, each under its own lock, while the code is still there.
    juce::Array<juce::WeakReference<DspInstance>> alive;

    {
        // Only the copy is made under the lock. unload() calls removeInstance(), which changes the
        // list, so walking the list itself could skip entries.
        const juce::ScopedLock sl (instanceLock);
        alive = instances;
    }

    // An instance deleted since the copy was made gives null here and is passed over.
    for (auto& instance : alive)
        if (auto* i = instance.get())
            i->unload();

    // The object stays while its handle goes, so findExport() gives null until the reload.
    if (library != nullptr)
        library->close();

    unloadedForRecompile = true;
}

void DynamicDspFactory::reloadAfterRecompile()
{
    if (! unloadedForRecompile)
        return;

    // Cleared before the load, so that a failed reload shows in the error code and not as a
    // library still unloaded. Instances emptied by the unload stay empty; scripts have to call
    // createModule() again.
    unloadedForRecompile = false;
    library.reset();
    loadLibrary();
}

// The list holds weak references because the instances hold the library strongly; strong ones both
// ways would keep each other alive.
void DynamicDspFactory::addInstance (DspInstance* instance)
{
    const juce::ScopedLock sl (instanceLock);
    instances.add (instance);
}

void DynamicDspFactory::removeInstance (DspInstance* instance)
{
    const juce::ScopedLock sl (instanceLock);
    instances.removeAllInstancesOf (instance);
}

//==============================================================================
DspLibraryRegistry::DspLibraryRegistry()
{
    auto* core = new VexaCoreDspFactory();
    core->registerModules();
    staticLibraries.add (core);
}

DspLibraryRegistry::~DspLibraryRegistry()
{
    // Drops the registry's references only: a library that an instance or a script still holds
    // lives on until that one lets go.
    dynamicLibraries.clear();
    staticLibraries.clear();
}

DspFactory::Ptr DspLibraryRegistry::findOrLoadLibrary (const juce::File& dataFolder, const juce::String& name, const juce::String& args)
{
    // Held over both the search and the load, so that two plug-in instances asking for the same
    // name at once can't load it twice.
    const juce::ScopedLock sl (lock);

    // Static ids are searched first, so "core" means the built-in library even if a shared library
    // has that name.
    for (auto* library : staticLibraries)
        if (library->getId().toString() == name)
            return library;

    // A library found here keeps the folder and arguments of its first load, and those passed now
    // are ignored. One whose file was missing is tried again by unloadToRecompile() followed by
    // reloadAfterRecompile().
    for (auto* library : dynamicLibraries)
        if (library->getId().toString() == name)
            return library;

    DspFactory::Ptr library (new DynamicDspFactory (dataFolder, name, args));
    dynamicLibraries.add (library);
    return library;
}

namespace
{
// Takes no lock itself: the callers hold the registry's lock while the list is walked.
juce::StringArray idsOf (const juce::ReferenceCountedArray<DspFactory>& libraries)
{
    juce::StringArray ids;

    for (auto* library : libraries)
        ids.add (library->getId().toString());

    return ids;
}
} // namespace

juce::StringArray DspLibraryRegistry::getStaticLibraryIds() const
{
    const juce::ScopedLock sl (lock);
    return idsOf (staticLibraries);
}

juce::StringArray DspLibraryRegistry::getDynamicLibraryIds() const
{
    const juce::ScopedLock sl (lock);
    return idsOf (dynamicLibraries);
}

void DspLibraryRegistry::setMainController (MainController* controller)
{
    const juce::ScopedLock sl (lock);
    mainController = controller;
}

//==============================================================================
DspFactory::LibraryLoader::LibraryLoader (Processor* p) : ConstScriptingObject (nullptr), processor (p)
{
    if (p == nullptr)
        return;

    registry->setMainController (p->getMainController());

    addMethod<&LibraryLoader::load> ("load");
    addMethod<&LibraryLoader::list> ("list");
}

DspFactory::LibraryLoader::~LibraryLoader() = default;

juce::var DspFactory::LibraryLoader::load (const juce::String& name, const juce::String& args)
{
    // The reference is weak, so the processor may be gone by the time a script calls this; the
    // result is then an empty var.
    auto* p = processor.get();

    if (p == nullptr)
        return {};

    const auto dataFolder = ProjectHandler::getAppDataDirectory (p->getMainController()->getProjectInfo());
    auto library = registry->findOrLoadLibrary (dataFolder, name, args);
    // The library is shared, so this replaces the processor that another script may have set.
    // Modules made before keep theirs.
    library->setProcessor (p);
    return juce::var (library.get());
}

juce::String DspFactory::LibraryLoader::list() const
{
    return "Available static libraries: \n" + registry->getStaticLibraryIds().joinIntoString ("\n") + "\nAvailable dynamic libraries: " + "\n"
           + registry->getDynamicLibraryIds().joinIntoString ("\n");
}

// A juce::SharedResourcePointer deletes its object along with the last pointer to it, so the one
// inside this loader is enough to hold the registry.
DspLibraryKeepAlive::DspLibraryKeepAlive() : loader (new DspFactory::LibraryLoader (nullptr)) {}
} // namespace vexa
