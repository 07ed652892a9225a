#pragma once
// Fixtures of the brush tests, built in code: a 5x5 vertex grid, a hexagonal
// fan, a boundary strip, and 3-D and UV stamps whose weights a test writes as
// a function.

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Stamp.h"
#include "mesh/core/VFTriangleMesh.h"

namespace brushtest {

/// A stamp given as a function of the point, with a fixed radius.
class FunctionStamp : public xgm::ScalarStamp3D
{
public:
    FunctionStamp(float fRadius, std::function<float(const Wm4::Vector3f&)> fn) : m_fRadius(fRadius), m_fn(std::move(fn))
    {
    }
    std::string GetTypeName() const override { return "FunctionStamp"; }
    std::string GetDisplayName() const override { return "FunctionStamp"; }
    std::shared_ptr<xgm::ScalarStamp3D> Clone3D() const override
    {
        return std::make_shared<FunctionStamp>(*this);
    }
    void SetShapeParameter(float fRadius) override { m_fRadius = fRadius; }
    float GetShapeParameter() const override { return m_fRadius; }
    using IFunctionXYZToScalar::Evaluate;
    float Evaluate(float x, float y, float z) const override { return m_fn(Wm4::Vector3f(x, y, z)); }

private:
    float m_fRadius;
    std::function<float(const Wm4::Vector3f&)> m_fn;
};

/// A UV stamp given as a function of the UV point, with a fixed radius.
class FunctionStampUV : public xgm::ScalarStampUV
{
public:
    FunctionStampUV(float fRadius, std::function<float(const Wm4::Vector2f&)> fn) : m_fRadius(fRadius), m_fn(std::move(fn))
    {
    }
    std::string GetTypeName() const override { return "FunctionStampUV"; }
    std::string GetDisplayName() const override { return "FunctionStampUV"; }
    std::shared_ptr<xgm::ScalarStampUV> CloneUV() const override
    {
        return std::make_shared<FunctionStampUV>(*this);
    }
    void SetShapeParameter(float fRadius) override { m_fRadius = fRadius; }
    float GetShapeParameter() const override { return m_fRadius; }
    using IFunctionUVToScalar::Evaluate;
    float Evaluate(float u, float v) const override { return m_fn(Wm4::Vector2f(u, v)); }

private:
    float m_fRadius;
    std::function<float(const Wm4::Vector2f&)> m_fn;
};

/// UV weight fWeight within 0.5 of vCentre, 0 elsewhere.
inline std::shared_ptr<FunctionStampUV> SpotStampUV(float fRadius, const Wm4::Vector2f& vCentre, float fWeight = 1.0f)
{
    return std::make_shared<FunctionStampUV>(fRadius, [vCentre, fWeight](const Wm4::Vector2f& uv) {
        return (uv - vCentre).Length() < 0.5f ? fWeight : 0.0f;
    });
}

/// The same UV weight everywhere.
inline std::shared_ptr<FunctionStampUV> FlatStampUV(float fRadius, float fWeight)
{
    return std::make_shared<FunctionStampUV>(fRadius, [fWeight](const Wm4::Vector2f&) { return fWeight; });
}

/// Weight fWeight within 0.5 of vCentre, 0 elsewhere.
inline std::shared_ptr<FunctionStamp> SpotStamp(float fRadius, const Wm4::Vector3f& vCentre, float fWeight = 1.0f)
{
    return std::make_shared<FunctionStamp>(
        fRadius, [vCentre, fWeight](const Wm4::Vector3f& p) { return (p - vCentre).Length() < 0.5f ? fWeight : 0.0f; });
}

/// The same weight everywhere.
inline std::shared_ptr<FunctionStamp> FlatStamp(float fRadius, float fWeight)
{
    return std::make_shared<FunctionStamp>(fRadius, [fWeight](const Wm4::Vector3f&) { return fWeight; });
}

/// 5x5 vertices at x, y in -2..2 (spacing 1, z 0), id (y + 2) * 5 + (x + 2),
/// every quad split along its (x, y)-(x + 1, y + 1) diagonal, so the ring of
/// an interior vertex is point-symmetric. Normals +Z, boundary flags set.
inline void MakeGrid(xgm::VFTriangleMesh& mesh)
{
    const Wm4::Vector3f n(0.0f, 0.0f, 1.0f);
    for (int y = -2; y <= 2; ++y) {
        for (int x = -2; x <= 2; ++x) {
            mesh.AppendVertex(Wm4::Vector3f(static_cast<float>(x), static_cast<float>(y), 0.0f), &n);
        }
    }
    for (unsigned y = 0; y < 4; ++y) {
        for (unsigned x = 0; x < 4; ++x) {
            const unsigned a = y * 5 + x, b = a + 1, c = a + 6, d = a + 5;
            mesh.AppendTriangle(a, b, c);
            mesh.AppendTriangle(a, c, d);
        }
    }
    mesh.UpdateBoundaryFlags();
}

inline unsigned GridID(int x, int y)
{
    return static_cast<unsigned>((y + 2) * 5 + (x + 2));
}

/// Vertex 0 at the origin, vertices 1..6 on the unit circle at 60-degree
/// steps, six triangles; normals +Z, boundary flags set.
inline void MakeFan(xgm::VFTriangleMesh& mesh)
{
    const Wm4::Vector3f n(0.0f, 0.0f, 1.0f);
    mesh.AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f), &n);
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * 3.14159265358979f / 3.0f;
        mesh.AppendVertex(Wm4::Vector3f(std::cos(a), std::sin(a), 0.0f), &n);
    }
    for (unsigned i = 0; i < 6; ++i) {
        mesh.AppendTriangle(0, 1 + i, 1 + (i + 1) % 6);
    }
    mesh.UpdateBoundaryFlags();
}

/// Two rows of four vertices (y 0 and 1, x 0..3): every vertex is on the
/// boundary. Ids: x for the bottom row, 4 + x for the top row.
inline void MakeStrip(xgm::VFTriangleMesh& mesh)
{
    const Wm4::Vector3f n(0.0f, 0.0f, 1.0f);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            mesh.AppendVertex(Wm4::Vector3f(static_cast<float>(x), static_cast<float>(y), 0.0f), &n);
        }
    }
    for (unsigned x = 0; x < 3; ++x) {
        mesh.AppendTriangle(x, x + 1, x + 5);
        mesh.AppendTriangle(x, x + 5, x + 4);
    }
    mesh.UpdateBoundaryFlags();
}

inline Wm4::Vector3f Pos(const xgm::VFTriangleMesh& mesh, unsigned vID)
{
    Wm4::Vector3f v;
    mesh.GetVertex(vID, v);
    return v;
}

inline void Lift(xgm::VFTriangleMesh& mesh, unsigned vID, float z)
{
    Wm4::Vector3f v = Pos(mesh, vID);
    v.Z() = z;
    mesh.SetVertex(vID, v);
}

/// The UV of each listed vertex: its x and y (the grid's own plane).
inline std::vector<Wm4::Vector2f> PlanarUVs(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices)
{
    std::vector<Wm4::Vector2f> vUVs;
    for (unsigned vID : vVertices) {
        const Wm4::Vector3f p = Pos(mesh, vID);
        vUVs.emplace_back(p.X(), p.Y());
    }
    return vUVs;
}

/// Every vertex id of the mesh, ascending.
inline std::vector<unsigned> AllVertices(const xgm::VFTriangleMesh& mesh)
{
    std::vector<unsigned> v;
    for (unsigned i = 0; i < mesh.GetMaxVertexID(); ++i) {
        if (mesh.IsVertex(i)) {
            v.push_back(i);
        }
    }
    return v;
}

}  // namespace brushtest
