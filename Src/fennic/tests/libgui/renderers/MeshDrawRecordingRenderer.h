#pragma once
// A state-recording renderer that also keeps, for every mesh draw, the mesh,
// its colour, the draw options' colour switches, the wireframe switch and
// whether the x-ray program was the top override.

#include <memory>
#include <vector>

#include "SceneGraph/Camera.h"
#include "StateRecordingRenderer.h"
#include "sg/MeshDrawOptions.h"

namespace fc {
namespace test {

struct RecordedMeshDraw
{
    const xgm::VFTriangleMesh* pMesh = nullptr;
    Wm4::Vector4f color;
    bool bHasOptions = false;
    bool bNoGroupColors = false;
    bool bNoVertexColors = false;
    bool bWireframe = false;
    bool bXRayOnTop = false;
};

class MeshDrawRecordingRenderer : public StateRecordingRenderer
{
public:
    explicit MeshDrawRecordingRenderer(bool bWithXRayProgram = true)
        : StateRecordingRenderer(std::make_shared<xgm::Camera>(), bWithXRayProgram)
    {
    }

    void DrawMesh(const xgm::VFTriangleMesh* pMesh, const Wm4::Vector4f& color, const xgm::BitSet*, bool,
                  const MeshDrawOptions* pOptions) override
    {
        RecordedMeshDraw draw;
        draw.pMesh = pMesh;
        draw.color = color;
        draw.bHasOptions = pOptions != nullptr;
        draw.bNoGroupColors = pOptions != nullptr && pOptions->bNoGroupColors;
        draw.bNoVertexColors = pOptions != nullptr && pOptions->bNoVertexColors;
        draw.bWireframe = m_bDrawWireframe;
        draw.bXRayOnTop = Capture().bXRayOnTop;
        m_vMeshDraws.push_back(draw);
    }

    std::vector<RecordedMeshDraw> m_vMeshDraws;
};

}  // namespace test
}  // namespace fc
