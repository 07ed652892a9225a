#pragma once
// The print-bed layout and packing tool (tool type 65, "Layout"), first form:
// what its property panel, its UI and its renderer use. It holds the mesh
// objects it lays out, in scene order, and the packer that places them on the
// printer's bed. Building it from the scene, its parameters, packing
// (ComputeLayout) and applying the layout come with the tool's work; until
// then ComputeLayout does nothing and a subclass fills the object list.
//
// UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "Core/Tool.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class PrintBedOptimization;
}

namespace fc {

class MeshSO;

class PrintBedLayoutTool : public Tool
{
public:
    /// Makes the packer; no objects.
    PrintBedLayoutTool();
    ~PrintBedLayoutTool() override;

    static constexpr int TypeID = ToolTypeId::PrintBedLayout;

    int GetType() const override { return TypeID; }
    std::string GetTypeName() const override;
    /// A pending asynchronous change is applied first; then apply and close (8).
    int GetAcceptAction() override;
    /// A pending asynchronous change is applied first; then close (4).
    int GetCancelAction() override;

    /// The objects laid out; the packer's placements index this list.
    const std::vector<std::shared_ptr<MeshSO>>& GetObjects() const { return m_vObjects; }
    std::shared_ptr<xgm::PrintBedOptimization> GetPacker() const { return m_pPacker; }

    /// Hands the layout settings to the packer and starts a packing through
    /// the tool manager's executor. Nothing in the first form.
    virtual void ComputeLayout();

protected:
    std::vector<std::shared_ptr<MeshSO>> m_vObjects;
    std::shared_ptr<xgm::PrintBedOptimization> m_pPacker;
};

}  // namespace fc
