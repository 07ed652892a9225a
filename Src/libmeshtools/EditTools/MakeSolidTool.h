#pragma once
// The make-solid tool: rebuilds an object as a closed solid. This first
// version holds what its property panels ask of it: the object it works on
// and which colour-transfer modes it can offer for that object. The solid
// computation and its parameters come with the tool itself.

#include <memory>
#include <utility>

#include "Core/Tool.h"

namespace fc {

class MeshSO;

class MakeSolidTool : public Tool
{
public:
    /// Colour-transfer mode that copies the object's materials to vertex colours.
    static constexpr int MaterialToVertexColorTransfer = 3;

    MakeSolidTool();
    ~MakeSolidTool() override;

    /// 47 (MAKE_SOLID_TOOL).
    int GetType() const override;

    void SetTargetObject(std::shared_ptr<MeshSO> pTarget) { m_pTarget = std::move(pTarget); }
    std::shared_ptr<MeshSO> GetTargetObject() const { return m_pTarget; }

    /// True for every mode but MaterialToVertexColorTransfer; that one only
    /// when the target object's surface already has a material set (none is
    /// made by asking).
    virtual bool IsColorTransferModeAvailable(int nMode);

private:
    std::shared_ptr<MeshSO> m_pTarget;
};

}  // namespace fc
