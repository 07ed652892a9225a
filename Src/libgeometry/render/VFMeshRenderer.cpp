/*
 * Draws a triangle mesh in immediate mode and can keep the result in a display list. Most setters
 * compare before they store, and a change clears one shared valid flag; Render replays the list
 * while that flag holds, and otherwise draws anew and records on the way. The filled triangles go
 * first and the enabled overlays follow. The renderer owns the display list but not the mesh,
 * polygons, UV set or filter, which must outlive their use here.
 */
#include "render/VFMeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/BitSet.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "platform/GLApi.h"
#include "render/MeshOverlayDraw.h"

namespace xgm {

namespace {

// Vectors no longer than 1e-6 become zero, so degenerate triangles get a zero normal instead of a
// division by zero.
Wm4::Vector3f UnitOrZero(const Wm4::Vector3f& v)
{
    const float fLength = v.Length();
    return fLength > 1e-6f ? v / fLength : Wm4::Vector3f(0.0f, 0.0f, 0.0f);
}

// Unit normal from the normalised edges p1 - p0 and p2 - p0.
Wm4::Vector3f FaceNormal(const Wm4::Vector3f v[3])
{
    // Normalising the edges first keeps small triangles valid: two perpendicular edges of length
    // 1e-4 have a cross product of length 1e-8, which UnitOrZero would turn into zero, while their
    // unit edges give length 1.
    const Wm4::Vector3f e1 = UnitOrZero(v[1] - v[0]);
    const Wm4::Vector3f e2 = UnitOrZero(v[2] - v[0]);
    return UnitOrZero(e1.Cross(e2));
}

// Clears the flag on a change and never sets it; Render alone does that. Pointers are compared by
// address, so edits behind an unchanged pointer go unnoticed.
template <class T>
void SetIfChanged(T& field, const T& value, bool& bListValid)
{
    if (!(field == value)) {
        field = value;
        bListValid = false;
    }
}

}  // namespace

// Makes no OpenGL call, so no context is needed yet. A list number of -1 means that none was made.
VFMeshRenderer::VFMeshRenderer(const VFTriangleMesh* pMesh, const MeshPolygons* pPolygons)
    : m_pMesh(pMesh),
      m_pPolygons(pPolygons),
      m_pUVSet(nullptr),
      m_bUseDisplayList(false),
      m_nDisplayList(-1),
      m_bDisplayListValid(false),
      m_pFilterTriangles(nullptr),
      m_bExcludeFilterTriangles(false),
      m_eNormalMode(2),
      m_eColorMode(0),
      m_eScalarColorMode(1),
      m_eUVMode(0),
      m_eWireframeMode(0),
      m_bPolygonOffset(false),
      m_cMainColor(1.0f, 1.0f, 1.0f, 1.0f),
      m_cSecondaryColor(1.0f, 0.0f, 0.0f, 1.0f),
      m_fScalarMin(0.0f),
      m_fScalarMax(1.0f),
      m_bDrawNormals(false),
      m_bUseScalarSet(false),
      m_nScalarSet(0),
      m_bDrawBoundaryEdges(false),
      m_bDrawNonManifoldEdges(false)
{
}

VFMeshRenderer::~VFMeshRenderer()
{
    if (m_nDisplayList >= 0) {
        GL().DeleteLists(static_cast<GLuint>(m_nDisplayList), 1);
    }
}

void VFMeshRenderer::SetMesh(const VFTriangleMesh* pMesh, const MeshPolygons* pPolygons)
{
    // Invalidates even when the same mesh is passed, so this call can announce an edit in place.
    // The filter goes because its bits are triangle ids of the previous mesh; the UV set and all
    // modes stay.
    m_pMesh = pMesh;
    m_pPolygons = pPolygons;
    m_pFilterTriangles = nullptr;
    m_bDisplayListValid = false;
}

void VFMeshRenderer::SetTriangleFilter(const BitSet* pFilter, bool bExclude)
{
    // There is no comparison here, so passing the same set again makes changed bits take effect.
    m_pFilterTriangles = pFilter;
    m_bExcludeFilterTriangles = bExclude;
    m_bDisplayListValid = false;
}

void VFMeshRenderer::SetUVSet(const IMesh::UVSet* pUVSet) { SetIfChanged(m_pUVSet, pUVSet, m_bDisplayListValid); }
void VFMeshRenderer::SetUseDisplayList(bool bUse) { SetIfChanged(m_bUseDisplayList, bUse, m_bDisplayListValid); }
void VFMeshRenderer::SetNormalMode(int32_t eMode) { SetIfChanged(m_eNormalMode, eMode, m_bDisplayListValid); }
void VFMeshRenderer::SetColorMode(int32_t eMode) { SetIfChanged(m_eColorMode, eMode, m_bDisplayListValid); }

void VFMeshRenderer::SetScalarColorMode(int32_t eMode)
{
    SetIfChanged(m_eScalarColorMode, eMode, m_bDisplayListValid);
}

void VFMeshRenderer::SetUVMode(int32_t eMode) { SetIfChanged(m_eUVMode, eMode, m_bDisplayListValid); }
void VFMeshRenderer::SetWireframeMode(int32_t eMode) { SetIfChanged(m_eWireframeMode, eMode, m_bDisplayListValid); }
void VFMeshRenderer::SetPolygonOffset(bool bEnable) { SetIfChanged(m_bPolygonOffset, bEnable, m_bDisplayListValid); }
void VFMeshRenderer::SetMainColor(const Wm4::Vector4f& c) { SetIfChanged(m_cMainColor, c, m_bDisplayListValid); }

void VFMeshRenderer::SetSecondaryColor(const Wm4::Vector4f& c)
{
    SetIfChanged(m_cSecondaryColor, c, m_bDisplayListValid);
}

void VFMeshRenderer::SetScalarRange(float fMin, float fMax)
{
    // Scalar mode 2 divides by fMax - fMin, so the two must differ.
    SetIfChanged(m_fScalarMin, fMin, m_bDisplayListValid);
    SetIfChanged(m_fScalarMax, fMax, m_bDisplayListValid);
}

void VFMeshRenderer::SetDrawNormals(bool bDraw) { SetIfChanged(m_bDrawNormals, bDraw, m_bDisplayListValid); }

void VFMeshRenderer::SetScalarSet(bool bUse, int32_t nSet)
{
    SetIfChanged(m_bUseScalarSet, bUse, m_bDisplayListValid);
    SetIfChanged(m_nScalarSet, nSet, m_bDisplayListValid);
}

void VFMeshRenderer::SetDrawBoundaryEdges(bool bDraw)
{
    SetIfChanged(m_bDrawBoundaryEdges, bDraw, m_bDisplayListValid);
}

void VFMeshRenderer::SetDrawNonManifoldEdges(bool bDraw)
{
    SetIfChanged(m_bDrawNonManifoldEdges, bDraw, m_bDisplayListValid);
}

bool VFMeshRenderer::PassesFilter(unsigned tID) const
{
    if (m_pFilterTriangles == nullptr) {
        return true;
    }
    // The size test guards the bit access. With a set of 10 bits, triangle 12 counts as not in it:
    // hidden when the exclude flag is false, drawn when it is true.
    const bool bInSet = tID < m_pFilterTriangles->size() && m_pFilterTriangles->Get(tID);
    return bInSet != m_bExcludeFilterTriangles;
}

void VFMeshRenderer::Render()
{
    IGLApi& gl = GL();
    if (m_bUseDisplayList && m_bDisplayListValid && m_nDisplayList >= 0) {
        gl.CallList(static_cast<GLuint>(m_nDisplayList));
        return;
    }
    // Leaves before a list is opened, so that an empty one is never recorded as valid.
    if (m_pMesh == nullptr) {
        return;
    }
    if (m_bUseDisplayList) {
        // The number is made once and reused for every later recording. After a failure it stays
        // -1, and the next Render tries again.
        if (m_nDisplayList < 0) {
            const GLuint nList = gl.GenLists(1);
            // Zero means the GL could not make a list: draw without one.
            m_nDisplayList = nList != 0 ? static_cast<int64_t>(nList) : -1;
        }
        if (m_nDisplayList >= 0) {
            gl.NewList(static_cast<GLuint>(m_nDisplayList), GL_COMPILE_AND_EXECUTE);
        }
    }

    DrawTriangles();
    if (m_eWireframeMode != 0) {
        DrawWireframe(Wm4::Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
    }
    if (m_bDrawNormals) {
        DrawNormals();
    }
    if (m_bDrawBoundaryEdges) {
        DrawBoundaryEdges(Wm4::Vector4f(0.0f, 0.0f, 1.0f, 1.0f));
    }
    if (m_bDrawNonManifoldEdges) {
        DrawNonManifoldEdges(Wm4::Vector4f(1.0f, 0.0f, 0.0f, 1.0f), true);
    }

    // Same condition as for NewList, so the two calls pair up. Without a list the flag stays false
    // and each Render draws directly.
    if (m_bUseDisplayList && m_nDisplayList >= 0) {
        gl.EndList();
        m_bDisplayListValid = true;
    }
}

void VFMeshRenderer::DrawTriangles()
{
    IGLApi& gl = GL();
    const VFTriangleMesh& mesh = *m_pMesh;
    const unsigned nScalarSet = static_cast<unsigned>(m_nScalarSet);
    const bool bScalar = m_bUseScalarSet && m_nScalarSet >= 0 && mesh.HasScalarSet(nScalarSet);

    // The range covers all vertices, filtered or not, so colours do not shift with the filter. If
    // no vertex has a value the start values remain, but then no triangle gets scalar colours
    // either.
    float fMin = 99999.0f;
    float fMax = -99999.0f;
    if (bScalar && m_eScalarColorMode != 0 && m_eScalarColorMode != 2) {
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            float fValue;
            if (mesh.GetScalar(*it, nScalarSet, fValue)) {
                fMin = std::min(fMin, fValue);
                fMax = std::max(fMax, fValue);
            }
        }
        // Avoids dividing by zero for a constant set: with 5 everywhere the range becomes 5 to 6
        // and t is 0.
        if (fMin == fMax) {
            fMax = fMin + 1.0f;
        }
    }

    gl.PushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT);
    if (bScalar) {
        const GLfloat vZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        gl.Materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, vZero);
    }
    // Pushes the fill back in depth, so that lines lying in the same surface are not hidden by it
    // in patches.
    const bool bOffset = m_eWireframeMode != 0 || m_bDrawNonManifoldEdges || m_bPolygonOffset;
    if (bOffset) {
        gl.Enable(GL_POLYGON_OFFSET_FILL);
        gl.PolygonOffset(1.0f, 1.0f);
    }

    const bool bUVFromSet = m_eUVMode == 1 || m_eUVMode == 3;
    const bool bTexCoords = bUVFromSet || m_eUVMode == 4;
    const bool bMeshUVSet = mesh.HasUVSet(0);

    gl.Begin(GL_TRIANGLES);
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned tID = *it;
        if (!PassesFilter(tID)) {
            continue;
        }
        unsigned nV[3];
        mesh.GetTriangle(tID, nV);
        Wm4::Vector3f vPos[3], vNormals[3];
        mesh.GetTriVertices(tID, vPos, vNormals);

        // Placeholder for triangles without UVs in mode 1, which still send coordinates.
        Wm4::Vector2f vUV[3] = {Wm4::Vector2f(99999.0f, 99999.0f), Wm4::Vector2f(99999.0f, 99999.0f),
                                Wm4::Vector2f(99999.0f, 99999.0f)};
        bool bHaveUV = false;
        if (m_eUVMode == 4) {
            for (int j = 0; j < 3; ++j) {
                vUV[j] = mesh.GetVertexAux(nV[j]);
            }
            bHaveUV = true;
        } else if (bUVFromSet) {
            Wm4::Vector2f vFound[3];
            // A set given by SetUVSet wins: a triangle it lacks does not fall back to the mesh's
            // set 0.
            if (m_pUVSet != nullptr) {
                bHaveUV = m_pUVSet->GetTriUVs(nV, vFound);
            } else if (bMeshUVSet) {
                bHaveUV = mesh.GetTriUVs(tID, 0, vFound);
            }
            if (bHaveUV) {
                std::copy(vFound, vFound + 3, vUV);
            }
            if (m_eUVMode == 3 && !bHaveUV) {
                continue;
            }
        }

        float fScalars[3] = {0.0f, 0.0f, 0.0f};
        bool bScalarColors = false;
        if (bScalar) {
            bScalarColors = true;
            for (int j = 0; j < 3; ++j) {
                // One corner without a value cancels scalar colouring for the whole triangle,
                // which then keeps its base colour.
                bScalarColors = mesh.GetScalar(nV[j], nScalarSet, fScalars[j]) && bScalarColors;
            }
        }

        if (m_eColorMode == 2) {
            const Wm4::Vector4f c = MeshUtils::GetFaceGroupColor(mesh.GetTriangleGroup(tID));
            gl.Color4fv(c);
            if (gl.HasSecondaryColor()) {
                const Wm4::Vector4f c2 = MeshUtils::GetFaceGroupColor(mesh.GetTriangleSecondaryGroup(tID));
                gl.SecondaryColor3f(c2[0], c2[1], c2[2]);
            }
        }

        const Wm4::Vector3f vFaceNormal = m_eNormalMode == 2 ? FaceNormal(vPos) : Wm4::Vector3f();
        for (int j = 0; j < 3; ++j) {
            if (m_eNormalMode == 1) {
                gl.Normal3fv(vNormals[j]);
            } else if (m_eNormalMode == 2) {
                gl.Normal3fv(vFaceNormal);
            } else if (m_eNormalMode == 3) {
                gl.Normal3fv(mesh.GroupVertexNormal(nV[j], tID));
            }
            Wm4::Vector4f vVertexColor(1.0f, 1.0f, 1.0f, 1.0f);
            if (m_eColorMode == 1) {
                mesh.GetVertexColor(nV[j], vVertexColor);
                gl.Color4fv(vVertexColor);
            }
            if (bTexCoords) {
                gl.TexCoord2fv(vUV[j]);
            }
            if (bScalarColors) {
                const float u = fScalars[j];
                // Vertex colours act as the base that scalar modes 1 and 3 scale; in other colour
                // modes the base is white.
                const Wm4::Vector4f c = m_eColorMode == 1 ? vVertexColor : Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
                switch (m_eScalarColorMode) {
                case 1: {
                    // With a range of 2 to 6, a value of 3 gives t = 0.25 and a quarter of the
                    // base colour.
                    const float t = (u - fMin) / (fMax - fMin);
                    gl.Color3f(c[0] * t, c[1] * t, c[2] * t);
                    break;
                }
                case 2: {
                    // With the default range 0 to 1 and the default colours, 0.25 gives (1, 0.75,
                    // 0.75), while 3 is clamped to 1 and gives pure red.
                    const float uc = std::min(std::max(u, m_fScalarMin), m_fScalarMax);
                    const float t = (uc - m_fScalarMin) / (m_fScalarMax - m_fScalarMin);
                    const GLfloat rgb[3] = {(1.0f - t) * m_cMainColor[0] + t * m_cSecondaryColor[0],
                                            (1.0f - t) * m_cMainColor[1] + t * m_cSecondaryColor[1],
                                            (1.0f - t) * m_cMainColor[2] + t * m_cSecondaryColor[2]};
                    gl.Color3fv(rgb);
                    break;
                }
                case 3: {
                    const float t = (u - fMin) / (fMax - fMin);
                    // Makes bands instead of a ramp: t takes the sine through 45 radians, about
                    // seven periods, and f maps the result from -1..1 to 0..1.
                    const float s = std::sin(45.0f * t);
                    const float f = (s + 1.0f) * 0.5f;
                    gl.Color3f(c[0] * f, c[1] * f, c[2] * f);
                    break;
                }
                default:
                    // Works on the raw value without any range: 0 gives (0.8, 0.8, 1) and 1 gives
                    // (1, 0, 0).
                    gl.Color3f(u + 0.8f * (1.0f - u), 0.8f * (1.0f - u), 1.0f - u);
                    break;
                }
            }
            // Must come last, since glVertex takes the normal, colour and texture coordinate
            // current at that moment.
            gl.Vertex3fv(vPos[j]);
        }
    }
    gl.End();

    if (bOffset) {
        gl.Disable(GL_POLYGON_OFFSET_FILL);
    }
    gl.PopAttrib();
}

// Sends bare triangles and sets no state of its own; DrawWireframe has to set up the line drawing
// first.
void VFMeshRenderer::DrawTriangleWireframe()
{
    IGLApi& gl = GL();
    gl.Begin(GL_TRIANGLES);
    for (auto it = m_pMesh->TrianglesBegin(); it != m_pMesh->TrianglesEnd(); ++it) {
        if (!PassesFilter(*it)) {
            continue;
        }
        Wm4::Vector3f v[3];
        m_pMesh->GetTriVertices(*it, v);
        gl.Vertex3fv(v[0]);
        gl.Vertex3fv(v[1]);
        gl.Vertex3fv(v[2]);
    }
    gl.End();
}

void VFMeshRenderer::DrawWireframe(const Wm4::Vector4f& color)
{
    if (m_pMesh == nullptr) {
        return;
    }
    // Paired with the PopAttrib at the end, so no branch in between may return.
    MeshOverlay::PushWireframeState(color);
    IGLApi& gl = GL();
    if (m_eWireframeMode == 1) {
        DrawTriangleWireframe();
    } else if (m_eWireframeMode == 2) {
        if (m_pPolygons != nullptr) {
            std::vector<int> vIDs;
            m_pPolygons->GetPolygonIDs(vIDs);
            for (int pid : vIDs) {
                // A border is drawn when every triangle of the polygon passes; a polygon with two
                // passing triangles out of three is left out.
                if (m_pFilterTriangles != nullptr) {
                    bool bAll = true;
                    for (unsigned tID : m_pPolygons->GetPolygonTriangles(pid)) {
                        bAll = bAll && PassesFilter(tID);
                    }
                    if (!bAll) {
                        continue;
                    }
                }
                gl.Begin(GL_LINE_LOOP);
                for (unsigned vID : m_pPolygons->GetPolygonVertices(pid)) {
                    // Polygon tables can lag behind edits; skip corners the mesh lost.
                    if (m_pMesh->IsVertex(vID)) {
                        gl.Vertex3fv(m_pMesh->GetVertexRef(vID));
                    }
                }
                gl.End();
            }
        } else {
            gl.Color4f(0.0f, 0.0f, 0.0f, 1.0f);
            DrawTriangleWireframe();
        }
    }
    gl.PopAttrib();
}

// Relies on Render having checked the mesh for null.
void VFMeshRenderer::DrawNormals()
{
    MeshOverlay::DrawNormalLines(*m_pMesh, m_pFilterTriangles);
}

void VFMeshRenderer::DrawBoundaryEdges(const Wm4::Vector4f& color)
{
    if (m_pMesh == nullptr) {
        return;
    }
    IGLApi& gl = GL();
    // Lighting goes off so that the colour shows unshaded, and the saved enable bit restores it.
    // The triangle filter plays no part here.
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    gl.Disable(GL_LIGHTING);
    gl.Color4fv(color);
    MeshOverlay::DrawBoundaryEdges(*m_pMesh);
    gl.PopAttrib();
}

void VFMeshRenderer::DrawNonManifoldEdges(const Wm4::Vector4f& color, bool bEndPoints)
{
    if (m_pMesh == nullptr) {
        return;
    }
    const std::vector<unsigned> vEdges = MeshOverlay::NonManifoldEdges(*m_pMesh);
    if (vEdges.empty()) {
        return;
    }
    IGLApi& gl = GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT);
    gl.Disable(GL_LIGHTING);
    gl.Color4fv(color);
    MeshOverlay::DrawEdgeSegments(*m_pMesh, vEdges, bEndPoints);
    gl.PopAttrib();
}

}  // namespace xgm
