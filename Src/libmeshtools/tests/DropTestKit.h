#pragma once
// The drop tools' test kit: an icosphere target, an open disc part and a
// closed ball part, an initializer that does what the part library does
// before activation (the part into the tool, the decal placed at the drop
// point), and a tools context with both drop builders registered.

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "Core/ToolInitializer.h"
#include "DiscPartTestUtil.h"
#include "EditTools/DropSolidPartTool.h"
#include "EditTools/DropTool.h"
#include "Parts/MeshPart.h"
#include "SceneGraph/DecalSO.h"
#include "ShellTestKit.h"
#include "VFTriangleMeshEditTestUtil.h"
#include "mesh_processing/MeshUtilsEdits.h"

namespace fc {
namespace test {

inline std::shared_ptr<MeshSO> MakeIcosphereObject(unsigned nSubdivisions, float fRadius, const Wm4::Vector3f& vCentre)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    edittest::AddIcosphere(*pSurface->GetMesh(), nSubdivisions);
    MeshUtils::Scale(*pSurface->GetMesh(), Wm4::Vector3f(fRadius, fRadius, fRadius), Wm4::Vector3f::ZERO);
    MeshUtils::Translate(*pSurface->GetMesh(), vCentre);
    *pSurface->GetPolygons() = xgm::MeshPolygons(*pSurface->GetMesh());
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

inline xgm::MeshPart MakeDiscPart()
{
    xgm::MeshPart part;
    parttest::MakeDisc(part.Surface(), part.m_Boundary);
    return part;
}

/// A closed ball of the radius about the origin (part type 1).
inline xgm::MeshPart MakeBallPart(float fRadius)
{
    xgm::MeshPart part;
    part.m_nPartType = 1;
    edittest::AddIcosphere(part.Mesh(), 2);
    MeshUtils::Scale(part.Mesh(), Wm4::Vector3f(fRadius, fRadius, fRadius), Wm4::Vector3f::ZERO);
    *part.Surface().GetPolygons() = xgm::MeshPolygons(part.Mesh());
    return part;
}

inline std::set<unsigned> Groups(const xgm::VFTriangleMesh& mesh)
{
    std::set<unsigned> groups;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        groups.insert(mesh.GetTriangleGroup(*it));
    }
    return groups;
}

/// What the part library does before activation: the part into the tool,
/// the decal placed at the drop point with the given radius.
class PartInitializer : public ToolInitializer
{
public:
    PartInitializer(xgm::MeshPart part, const Wm4::Vector3f& vAt, float fRadius)
        : m_Part(std::move(part)), m_vAt(vAt), m_fRadius(fRadius)
    {
    }
    int32_t OnBeforeActivate(const std::shared_ptr<Tool>& pTool) override
    {
        std::shared_ptr<DecalSO> pDecal;
        if (auto pDrop = std::dynamic_pointer_cast<DropTool>(pTool)) {
            pDrop->SetPart(m_Part, nullptr);
            pDecal = pDrop->GetDecal();
        } else if (auto pSolid = std::dynamic_pointer_cast<DropSolidPartTool>(pTool)) {
            pSolid->SetPart(m_Part, nullptr);
            pDecal = pSolid->GetDecal();
        }
        if (pDecal == nullptr) {
            return AbortAll;
        }
        xgm::Frame3f frame(m_vAt);
        frame.AlignZAxis(m_vAt);
        pDecal->SetFrame(frame);
        pDecal->SetRadius(m_fRadius);
        return Continue;
    }

private:
    xgm::MeshPart m_Part;
    Wm4::Vector3f m_vAt;
    float m_fRadius;
};

struct DropRig : ShellRig
{
    DropRig()
    {
        RegisterBuilder(DropTool::TypeID, std::make_shared<DropToolBuilder>());
        RegisterBuilder(DropSolidPartTool::TypeID, std::make_shared<DropSolidPartToolBuilder>());
        pTarget = AddSelected(MakeIcosphereObject(3, 1.0f, Wm4::Vector3f::ZERO));
        pScene->SetObjectName(pTarget, L"Ball", true);
        pHistory->PushInteractionGuard();
    }

    /// A decal on the target and the tool of the type started on both.
    std::shared_ptr<Tool> Start(int nType, const xgm::MeshPart& part, float fRadius = 0.3f)
    {
        pDecal = pScene->AddDecalSO(pTarget, false);
        PartInitializer initializer(part, Wm4::Vector3f(0.0f, 0.0f, 1.0f), fRadius);
        return pManager->ActivateTool(static_cast<unsigned int>(nType), {pTarget, pDecal}, &initializer, nullptr,
                                      false);
    }
    std::shared_ptr<DropTool> StartDrop()
    {
        return std::dynamic_pointer_cast<DropTool>(Start(DropTool::TypeID, MakeDiscPart()));
    }
    std::shared_ptr<DropSolidPartTool> StartSolid(float fBallRadius = 0.3f)
    {
        return std::dynamic_pointer_cast<DropSolidPartTool>(
            Start(DropSolidPartTool::TypeID, MakeBallPart(fBallRadius)));
    }
    const xgm::VFTriangleMesh& TargetMesh() const { return *pTarget->GetSurface()->GetMesh(); }
    std::string TargetState() const { return ObjectContentStates(*pScene).at(pTarget->GetID()); }

    std::shared_ptr<MeshSO> pTarget;
    std::shared_ptr<DecalSO> pDecal;
};

}  // namespace test
}  // namespace fc
