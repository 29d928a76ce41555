/*
 * Opens a library, looks up its exports and compares its version counter. The outcome is kept as
 * error text, and getExports() hands out the table only while that text is empty.
 */
#include "nodes/runtime/factory/ProjectDll.h"

namespace nodalis::dll
{
ProjectDll::ProjectDll (const juce::File& file)
{
    if (file.existsAsFile() && library.open (file.getFullPathName()))
        bind ([this] (const juce::String& name) { return library.getFunction (name); });
    else
        errorText = "Can't find DLL file " + file.getFullPathName();
}

void ProjectDll::bind (const std::function<void*(const juce::String&)>& findExport)
{
    // The function type is deduced from the member that is passed in, so each address is cast to
    // the signature declared in Exports.
    const auto find = [&]<typename Function> (Function& function, const char* name)
    { return (function = reinterpret_cast<Function> (findExport (name))) != nullptr; };

    auto& e = exports;

    // The chain stops at the first name that is not found, which leaves the later members null.
    const auto isComplete =
        find (e.getNumNodes, "getNumNodes") && find (e.getNodeId, "getNodeId") && find (e.initOpaqueNode, "initOpaqueNode")
        && find (e.deInitOpaqueNode, "deInitOpaqueNode") && find (e.getNumDataObjects, "getNumDataObjects") && find (e.getError, "getError")
        && find (e.clearError, "clearError") && find (e.isThirdPartyNode, "isThirdPartyNode") && find (e.getHash, "getHash")
        && find (e.getWrapperType, "getWrapperType") && find (e.getDllVersionCounter, "getDllVersionCounter");

    // Completeness is tested first, because the version function may be null otherwise.
    if (! isComplete || e.getDllVersionCounter() != versionCounter)
        errorText = "DLL Version mismatch. The DLL API has changed Reexport your nodes in order to use the dll.";
}
} // namespace nodalis::dll
