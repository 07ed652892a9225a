#pragma once
// The tool that gives the selected faces of a mesh a face group of their own
// (tool type 50, applied at once). So far it holds what its start hands it:
// the target object, the selected triangles from the face selection and the
// group its application assigns: a fresh group id while the group id is
// xgm::IMesh::InvalidID (after construction), else that id unchanged (the
// clear-face-group command sets 0). Applying comes with the tool's work.

#include <cstdint>
#include <memory>
#include <set>

#include "Core/ISelectedAreaManipulationTool.h"
#include "Core/Tool.h"

namespace fc {

class CreateFaceGroupTool : public Tool, public ISelectedAreaManipulationTool
{
public:
    CreateFaceGroupTool();

    /// 50.
    int GetType() const override;
    /// False: the tool applies right after its activation.
    bool IsInteractive() const override;

    /// The object whose faces are regrouped; set by the builder.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget) { m_pTargetSO = pTarget; }
    std::shared_ptr<MeshSO> GetTargetSO() override { return m_pTargetSO; }
    void SetSelectedTriangles(const std::set<int>& sTriangles) override { m_SelectedTriangles = sTriangles; }
    std::set<int>& GetSelectedTriangles() override { return m_SelectedTriangles; }

    uint32_t GetGroupID() const { return m_nGroupID; }
    void SetGroupID(uint32_t nGroupID) { m_nGroupID = nGroupID; }

protected:
    std::shared_ptr<MeshSO> m_pTargetSO;
    std::set<int> m_SelectedTriangles;
    uint32_t m_nGroupID;
};

}  // namespace fc
