#include "mesh/io/MeshFileReader.h"

#include <algorithm>
#include <cfloat>
#include <string>

#include "mesh/surface/GSurface.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/io/TwinTriangleRepair.h"

namespace xgm {

namespace {

// Weld tolerance default: 1e-6 as a float, widened.
const double kDefaultWeldTolerance = static_cast<double>(1e-6f);

}  // namespace

MeshFileReader::STLWeldStrategy MeshFileReader::WeldStrategyFromText(const std::string& sText)
{
    if (sText == "No Welding") {
        return NoWelding;
    }
    if (sText == "Merge Vertices") {
        return MergeVertices;
    }
    if (sText == "Region Growing") {
        return RegionGrowing;
    }
    return Adaptive;
}

MeshFileReader::MeshFileReader(const std::wstring& sPath)
    : MeshIO(sPath), m_bReadGroupsAsFaceGroups(false), m_eSTLWeldStrategy(Adaptive),
      m_dWeldTolerance(kDefaultWeldTolerance)
{
}

MeshFileReader::~MeshFileReader() = default;

bool MeshFileReader::Read()
{
    const size_t nResultsBefore = m_vResults.size();
    const bool bRead = ReadFormat();
    if (!bRead) {
        // Callers take every result as a model: a failed read leaves none,
        // not even the part read before the failure.
        m_vResults.resize(nResultsBefore);
        return false;
    }
    // A face the file gives twice would leave a surface that cannot be
    // stored (the scene could then neither be saved nor auto-saved); solids
    // touching each other get vertices of their own where they touch, so that
    // each is a closed shell of its own.
    ReadSurfaceMends mends;
    for (size_t i = nResultsBefore; i < m_vResults.size(); ++i) {
        if (m_vResults[i].surface != nullptr) {
            MendReadSurface(*m_vResults[i].surface, mends);
        }
    }
    if (mends.nRepeated > 0) {
        AddWarning("Left out " + std::to_string(mends.nRepeated) +
                   " triangles that repeat the corners of another triangle in the same order");
    }
    if (mends.nTwins > 0) {
        AddWarning("Left out " + std::to_string(mends.nTwins) +
                   " triangles that lie on the corners of another triangle, turned round");
    }
    return true;
}

bool MeshFileReader::ReadFormat()
{
    switch (m_eFormat) {
    case MeshFormat::OBJ:
        return Read_OBJ();
    case MeshFormat::OFF:
        return Read_OFF();
    case MeshFormat::STL:
        return Read_STL();
    case MeshFormat::PLY:
        return Read_PLY();
    case MeshFormat::AMF:
        return Read_AMF();
    case MeshFormat::ASC:
        return false;
    default:
        m_sError = "Unrecognized format";
        return false;
    }
}

std::shared_ptr<GSurface> MeshFileReader::GetMesh(unsigned nIndex) const
{
    return nIndex < m_vResults.size() ? m_vResults[nIndex].surface : nullptr;
}

const MeshReadResult& MeshFileReader::GetResult(unsigned nIndex) const
{
    static const MeshReadResult s_Empty;
    return nIndex < m_vResults.size() ? m_vResults[nIndex] : s_Empty;
}

void MeshFileReader::GetSurfaces(std::vector<std::shared_ptr<GSurface>>& vSurfaces) const
{
    vSurfaces.clear();
    for (const MeshReadResult& result : m_vResults) {
        vSurfaces.push_back(result.surface);
    }
}

void MeshFileReader::GetBounds(Wm4::AxisAlignedBox3f& box) const
{
    for (int i = 0; i < 3; ++i) {
        box.Min[i] = FLT_MAX;
        box.Max[i] = -FLT_MAX;
    }
    for (const MeshReadResult& result : m_vResults) {
        if (!result.surface || result.surface->GetMesh() == nullptr) {
            continue;
        }
        Wm4::AxisAlignedBox3f meshBox;
        result.surface->GetMesh()->GetBounds(meshBox);
        for (int i = 0; i < 3; ++i) {
            box.Min[i] = std::min(box.Min[i], meshBox.Min[i]);
            box.Max[i] = std::max(box.Max[i], meshBox.Max[i]);
        }
    }
}

}  // namespace xgm
