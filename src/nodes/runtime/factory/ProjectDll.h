#pragma once

#include "nodes/runtime/Error.h"

namespace nodalis
{
class OpaqueNode;
}

namespace nodalis::dll
{
/** A library of compiled networks that is loaded from a file. It has to outlive the nodes that it makes. */
class ProjectDll final : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ProjectDll>;

    /** What the library's getDllVersionCounter() must answer. Raise it when Exports or the layout of OpaqueNode changes. */
    static constexpr int versionCounter = 1;

    /** Each is exported under its own name. */
    struct Exports
    {
        int (*getNumNodes)();
        void (*getNodeId) (int index, char* utf8, size_t capacity);
        bool (*initOpaqueNode) (OpaqueNode*, int index, bool polyphonicIfPossible);
        void (*deInitOpaqueNode) (OpaqueNode*);
        int (*getNumDataObjects) (int index, int dataType);
        Error (*getError)();
        void (*clearError)();
        bool (*isThirdPartyNode) (int index);
        int (*getHash) (int index);
        int (*getWrapperType) (int index);
        int (*getDllVersionCounter)();
    };

    explicit ProjectDll (const juce::File&);

    /** For a library that is loaded already. The function answers null for a name that is not exported. */
    explicit ProjectDll (const std::function<void*(const juce::String&)>& findExport) { bind (findExport); }

    /** Empty if the library can be used. */
    const juce::String& getErrorText() const noexcept { return errorText; }

    /** Null if it can't. */
    const Exports* getExports() const noexcept { return errorText.isEmpty() ? &exports : nullptr; }

private:
    void bind (const std::function<void*(const juce::String&)>& findExport);

    juce::DynamicLibrary library;
    Exports exports {};
    juce::String errorText;
};
} // namespace nodalis::dll
