#pragma once

#include "nodes/runtime/factory/FactoryBase.h"
#include "nodes/runtime/factory/ProjectDll.h"

namespace nodalis::dll
{
/** Makes the networks of a loaded library. Without one that can be used, it has none. */
class DynamicLibraryHostFactory final : public FactoryBase
{
public:
    explicit DynamicLibraryHostFactory (ProjectDll::Ptr projectDll) : library (std::move (projectDll)) {}

    int getNumNodes() const override;
    juce::String getNodeId (int index) const override;
    int getNumDataObjects (int index, plyx::ExternalData::DataType) const override;
    int getWrapperType (int index) const override;
    int getHash (int index) const override;
    bool isThirdPartyNode (int index) const override;
    bool initOpaqueNode (OpaqueNode&, int index, bool polyphonicIfPossible) override;
    void deInitOpaqueNode (OpaqueNode&) override;
    Error getError() const override;
    void clearError() override;

private:
    /** Without a usable library, the result is zero. */
    template <auto function, typename... Arguments>
    auto forward (Arguments...) const;

    const ProjectDll::Ptr library;
};
} // namespace nodalis::dll
