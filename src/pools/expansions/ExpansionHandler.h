#pragma once

#include "base/containers/WeakListenerList.h"
#include "pools/PoolEntryHandle.h"
#include "pools/expansions/Expansion.h"

namespace vexa
{
/** Finds, installs and switches between the expansions of one instance. In a product without them it has none and does nothing.

    Any thread but the audio thread. An Expansion stays in memory for as long as the controller does, even after its folder
    has gone, so a pointer to one never dangles.
*/
class ExpansionHandler final : public ControlledObject, private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        // These two come on the message thread, unless a change asks for a synchronous notification. The argument may be null.
        virtual void expansionListChanged (Expansion* current) { currentExpansionChanged (current); }
        virtual void currentExpansionChanged (Expansion*) {}

        // These four come on the thread that does the work. An expansion that is installed but can't be loaded is null.
        virtual void expansionInstallStarted (const juce::File& /*folder*/, const juce::File& /*archive*/, const juce::File& /*samples*/) {}

        /** Each time the extraction moves on: the fractions of the current archive file and of the whole archive. */
        virtual void expansionInstallProgress (double /*partProgress*/, double /*totalProgress*/) {}
        virtual void expansionInstalled (Expansion*) {}
        virtual void logMessage (const juce::String&, bool /*isCritical*/) {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    explicit ExpansionHandler (MainController*);
    ~ExpansionHandler() override;

    bool isEnabled() const noexcept;

    /** Follows a redirect, and is created if it is missing. */
    juce::File getExpansionFolder() const;

    /** Looks through that folder. True if the list has changed. */
    bool refreshExpansions();

    /** In the order of their folders' names. */
    std::vector<Expansion*> getExpansions() const;
    int getNumExpansions() const { return (int) getExpansions().size(); }

    /** Those that were found but can't be used, for want of the key, say. */
    std::vector<Expansion*> getUnloadedExpansions() const;

    // These give null if there is no such expansion.
    Expansion* getExpansionFromName (const juce::String&) const;
    Expansion* getExpansionForReference (const juce::String&) const;
    Expansion* getExpansionForInstallPackage (const juce::File& archive) const;
    Expansion* getCurrentExpansion() const noexcept { return current; }

    // These fall back on the product's own handler.
    FileHandlerBase& getFileHandlerForReference (const juce::String&) const;
    FileHandlerBase& getCurrentFileHandler() const;

    PooledImage loadImageReference (const PoolHelpers::Reference&, PoolLoadMode = PoolLoadMode::ReuseWeak) const;

    void setCurrentExpansion (Expansion*, juce::NotificationType = juce::sendNotificationAsync);

    /** Moves a loaded expansion to the unloaded ones. If it was the current one there is none now: said at once on the
        message thread, later on any other.
    */
    void unloadExpansion (Expansion*);

    /** An empty name ends the current one. False if there is none of that name, or none to end. */
    bool setCurrentExpansionByName (const juce::String&);

    /** Makes a direct child of the expansion folder a file-based expansion. Tells the user if it cannot. */
    Expansion* createNewExpansion (const juce::File& folder);

    /** Extracts a sample archive whose metadata has the expansion's "Name". Its header file is the packed expansion, and its
        monoliths go to the sample folder: the expansion's own, if that is empty. It takes long, and gives up when asked to.
    */
    bool installFromArchive (const juce::File& archive, const juce::File& sampleFolder, std::function<bool()> shouldExit = {});
    double getInstallProgress() const noexcept { return installProgress; }
    void setInstallFullDynamics (bool shouldKeep) noexcept { installFullDynamics = shouldKeep; }

    // These two refresh the list.
    void setEncryptionKey (const juce::String&);
    void setAllowedExpansionTypes (const juce::Array<Expansion::Type>&);

    juce::String getEncryptionKey() const;

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    void sendMessage (const juce::String&, bool isCritical) const;

private:
    struct Scan
    {
        std::vector<Expansion*> loaded, unloaded;
        juce::StringArray problems;
    };

    /** The expansion in the changed folder, if one is given, is read anew. */
    bool refresh (const juce::File& changedFolder);
    void scanFolder (const juce::File&, bool hasChanged, Scan&);
    std::optional<Expansion::Type> findType (const juce::File& folder) const;
    Expansion* getExpansionInFolder (const juce::File&) const;
    juce::Result install (const juce::File& archive, const juce::File& folder, const juce::File& samples, std::function<bool()> shouldExit);

    void handleAsyncUpdate() override;

    /** Held through a refresh. */
    std::mutex refreshLock;
    std::vector<std::unique_ptr<Expansion>> everFound;

    /** Held briefly, for the four below. */
    mutable std::mutex lock;
    std::vector<Expansion*> loaded, unloaded;
    juce::Array<Expansion::Type> allowedTypes { Expansion::Type::FileBased, Expansion::Type::Intermediate, Expansion::Type::Encrypted };
    juce::String encryptionKey;

    std::atomic<Expansion*> current { nullptr };
    std::atomic<bool> listHasChanged { false }, currentHasChanged { false }, installFullDynamics { false };
    std::atomic<double> installProgress { 0.0 };
    WeakListenerList<Listener> listeners;
};
} // namespace vexa
