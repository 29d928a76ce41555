#pragma once

#include "scripting/language/objects/ScriptingObject.h"

namespace vexa
{
class DspBaseObject;
class DspInstance;
class DspLibraryRegistry;
class MainController;
class Processor;

/** A library of DSP modules, as scripts see it: they ask it for a module by name, and get a DspInstance.

    Libraries are shared by every script and plug-in instance of the process (DspLibraryRegistry), and a library lives
    while any of its instances does.
*/
class DspFactory : public ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DspFactory>;

    /** The object registered as "Libraries": "load" and "list". */
    class LibraryLoader;

    DspFactory();
    ~DspFactory() override;

    juce::Identifier getObjectName() const override { return "DspFactory"; }

    virtual juce::Identifier getId() const = 0;

    /** A new DspInstance of that module. Throws a String if the library can't make it. */
    virtual juce::var createModule (const juce::String& name);

    /** Null if the library has no such module. The library destroys what it made. */
    virtual DspBaseObject* createDspObject (const juce::String& name) = 0;
    virtual void destroyDspObject (DspBaseObject*) = 0;

    virtual juce::var getModuleList() = 0;
    virtual int getErrorCode() const { return 0; }

    /** Gives up the loaded shared library, if there is one. */
    virtual void releaseLibrary() {}

    /** The processor of the script that last loaded this library, which its new instances take. Held weakly. */
    void setProcessor (Processor*);
    Processor* getProcessor() const;

private:
    juce::WeakReference<Processor> processor;
};

/** A library compiled into the plug-in: a table of module ids and their creators. */
class StaticDspFactory : public DspFactory
{
public:
    using Creator = DspBaseObject* (*)();

    DspBaseObject* createDspObject (const juce::String& name) override;
    void destroyDspObject (DspBaseObject*) override;
    juce::var getModuleList() override;

    virtual void registerModules() = 0;

protected:
    void registerModule (const juce::Identifier& id, Creator);

private:
    juce::Array<juce::Identifier> ids;
    juce::Array<Creator> creators;
};

/** "core": the twelve built-in modules. */
class VexaCoreDspFactory final : public StaticDspFactory
{
public:
    juce::Identifier getId() const override;
    void registerModules() override;
};

/** A library in a shared-library file of the data folder's "lib/" (Windows: "dll/"), whose exports make the modules.
    The load results are its constants: "LoadingSuccessful" 0, "Uninitialised" 1, "MissingLibrary" 2, "NoValidLibrary" 3,
    "NoVersionMatch" 4; other codes are the library's own.
*/
class DynamicDspFactory final : public DspFactory
{
public:
    enum class ErrorCode
    {
        LoadingSuccessful = 0,
        Uninitialised = 1,
        MissingLibrary = 2,
        NoValidLibrary = 3,
        NoVersionMatch = 4
    };

    /** Searches the library file below the folder and initialises it with the arguments. */
    DynamicDspFactory (const juce::File& dataFolder, const juce::String& name, const juce::String& args);
    ~DynamicDspFactory() override;

    /** Its own name: one id shared by the process would list every library under the first one's name. */
    juce::Identifier getId() const override { return id; }
    juce::var createModule (const juce::String& name) override;
    DspBaseObject* createDspObject (const juce::String& name) override;
    void destroyDspObject (DspBaseObject*) override;
    juce::var getModuleList() override;
    int getErrorCode() const override { return errorCode; }
    void releaseLibrary() override;

    /** Has each live instance release its module, then closes the library. Nothing if already unloaded. */
    void unloadToRecompile();

    /** Searches and initialises the library again. Nothing unless unloaded. */
    void reloadAfterRecompile();

    bool isUnloadedForRecompile() const noexcept { return unloadedForRecompile; }

    /** The file that a library of that name is in, if the name is a plain file name. */
    static std::optional<juce::File> getLibraryFile (const juce::File& dataFolder, const juce::String& name);

private:
    friend class DspInstance;

    void loadLibrary();
    void addInstance (DspInstance*);
    void removeInstance (DspInstance*);

    const juce::File dataFolder;
    const juce::String name, args;
    const juce::Identifier id;
    std::unique_ptr<juce::DynamicLibrary> library;
    int errorCode = (int) ErrorCode::Uninitialised;
    bool unloadedForRecompile = false;

    juce::CriticalSection instanceLock;
    juce::Array<juce::WeakReference<DspInstance>> instances;
};

/** The libraries of the process, shared by every loader: the static ones, and the dynamic ones in the order they were
    loaded. Its lists are locked, since every plug-in instance in the host uses it.
*/
class DspLibraryRegistry
{
public:
    DspLibraryRegistry();
    ~DspLibraryRegistry();

    /** A static library of that name, a dynamic one loaded before, or a new dynamic one from the data folder, which is
        kept even if its file is missing.
    */
    DspFactory::Ptr findOrLoadLibrary (const juce::File& dataFolder, const juce::String& name, const juce::String& args);

    juce::StringArray getStaticLibraryIds() const;
    juce::StringArray getDynamicLibraryIds() const;

    /** The last loader's controller, held weakly. */
    void setMainController (MainController*);

private:
    mutable juce::CriticalSection lock;
    juce::ReferenceCountedArray<DspFactory> staticLibraries, dynamicLibraries;
    juce::WeakReference<MainController> mainController;
};

class DspFactory::LibraryLoader final : public ConstScriptingObject
{
public:
    /** Without a processor it only keeps the registry alive, and has no methods. */
    explicit LibraryLoader (Processor*);
    ~LibraryLoader() override;

    juce::Identifier getObjectName() const override { return "Libraries"; }

    /** The library of that name, which takes this loader's processor. */
    juce::var load (const juce::String& name, const juce::String& args);

    /** "Available static libraries: \n" and their ids, then "\nAvailable dynamic libraries: \n" and theirs. */
    juce::String list() const;

private:
    juce::SharedResourcePointer<DspLibraryRegistry> registry;
    juce::WeakReference<Processor> processor;
};
/** A service of each controller: a loader of no processor, so that the libraries that scripts loaded live as long as
    any plug-in instance does, also while every script is compiled again.
*/
struct DspLibraryKeepAlive
{
    DspLibraryKeepAlive();

    juce::ReferenceCountedObjectPtr<DspFactory::LibraryLoader> loader;
};
} // namespace vexa
