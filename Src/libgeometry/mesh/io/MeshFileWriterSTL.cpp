// STL output: every object as triangles with facet normals computed from the
// written (transformed) positions. Both kinds hold all objects as one solid:
// ASCII as one solid named after the file (slicers and repair tools read one
// solid per file and reject a second "solid" line), binary as one facet list
// with a 15-bit mean vertex colour per facet.

#include <algorithm>
#include <cstring>
#include <vector>

#include "geometry/VectorUtil.h"
#include "mesh/io/MeshFileWriter.h"
#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

namespace {

const int kAsciiPrecision = 12;
const char kBinaryHeaderText[] = "FENNIC-STL-BINARY-FORMAT";
const size_t kBinaryHeaderSize = 80;

// One triangle as written: transformed corners and the facet normal.
struct STLFacet
{
    unsigned tID;
    Wm4::Vector3f vCorners[3];
    Wm4::Vector3f vNormal;
};

// Every valid triangle of the mesh in ascending id order, with its corners
// after the export transforms and the normal of those corners.
void GatherFacets(const MeshFileWriter& writer, const VFTriangleMesh& mesh, std::vector<STLFacet>& vFacets)
{
    vFacets.clear();
    vFacets.reserve(mesh.GetTriangleCount());
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        STLFacet facet;
        facet.tID = *it;
        unsigned nVertices[3];
        mesh.GetTriangle(facet.tID, nVertices);
        for (int j = 0; j < 3; ++j) {
            Wm4::Vector3f vPosition;
            mesh.GetVertex(nVertices[j], vPosition);
            facet.vCorners[j] = writer.ApplyExportTransforms(vPosition);
        }
        facet.vNormal = TriangleNormal<float>(facet.vCorners[0], facet.vCorners[1], facet.vCorners[2]);
        vFacets.push_back(facet);
    }
}

// The solid name: between double quotes, '&' before every '"' or '&'.
std::string QuotedSolidName(const std::string& sName)
{
    std::string sOut("\"");
    for (char c : sName) {
        if (c == '"' || c == '&') {
            sOut.push_back('&');
        }
        sOut.push_back(c);
    }
    sOut.push_back('"');
    return sOut;
}

void AppendVector(std::string& sLine, const Wm4::Vector3f& v)
{
    for (int j = 0; j < 3; ++j) {
        if (j > 0) {
            sLine += ' ';
        }
        sLine += MeshFileWriter::FormatFloat(v[j], kAsciiPrecision);
    }
}

// 0..31 from the mean of three colour components; truncated toward zero.
uint16_t FiveBitMean(float a, float b, float c)
{
    const float fScaled = ((a + b + c) / 3.0f) * 31.0f;
    // NaN compares false and ends up 0.
    if (!(fScaled > 0.0f)) {
        return 0;
    }
    if (fScaled >= 31.0f) {
        return 31;
    }
    return static_cast<uint16_t>(fScaled);
}

uint16_t FacetAttribute(const VFTriangleMesh& mesh, unsigned tID)
{
    unsigned nVertices[3];
    mesh.GetTriangle(tID, nVertices);
    Wm4::Vector4f vColors[3];
    for (int j = 0; j < 3; ++j) {
        mesh.GetVertexColor(nVertices[j], vColors[j]);
    }
    const uint16_t r = FiveBitMean(vColors[0][0], vColors[1][0], vColors[2][0]);
    const uint16_t g = FiveBitMean(vColors[0][1], vColors[1][1], vColors[2][1]);
    const uint16_t b = FiveBitMean(vColors[0][2], vColors[1][2], vColors[2][2]);
    return static_cast<uint16_t>(0x8000u | (r << 10) | (g << 5) | b);
}

void PutUInt16(unsigned char* p, uint16_t n)
{
    p[0] = static_cast<unsigned char>(n & 0xFF);
    p[1] = static_cast<unsigned char>((n >> 8) & 0xFF);
}

void PutUInt32(unsigned char* p, uint32_t n)
{
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<unsigned char>((n >> (8 * i)) & 0xFF);
    }
}

void PutFloat(unsigned char* p, float f)
{
    uint32_t n;
    static_assert(sizeof(n) == sizeof(f), "float must be 32 bits");
    std::memcpy(&n, &f, sizeof(n));
    PutUInt32(p, n);
}

}  // namespace

bool MeshFileWriter::WriteSTL()
{
    return (m_bBinary != 0) ? WriteSTLBinary() : WriteSTLAscii();
}

bool MeshFileWriter::WriteSTLAscii()
{
    std::FILE* pFile = OpenOutputFile();
    if (pFile == nullptr) {
        return false;
    }
    const std::string sName = QuotedSolidName(NarrowText(m_sBaseName));
    const std::string sEnd(LineEnd());
    std::vector<STLFacet> vFacets;
    std::string sText;
    bool bInSolid = false;
    for (const MeshWriteObject& object : m_vObjects) {
        if (object.mesh == nullptr) {
            continue;
        }
        GatherFacets(*this, *object.mesh, vFacets);
        if (!bInSolid) {
            sText = "solid " + sName + sEnd;
            std::fwrite(sText.data(), 1, sText.size(), pFile);
            bInSolid = true;
        }
        for (const STLFacet& facet : vFacets) {
            sText = "  facet normal ";
            AppendVector(sText, facet.vNormal);
            sText += sEnd;
            sText += "    outer loop" + sEnd;
            for (int j = 0; j < 3; ++j) {
                sText += "      vertex ";
                AppendVector(sText, facet.vCorners[j]);
                sText += sEnd;
            }
            sText += "    endloop" + sEnd;
            sText += "  endfacet" + sEnd;
            std::fwrite(sText.data(), 1, sText.size(), pFile);
        }
    }
    if (bInSolid) {
        sText = "endsolid " + sName + sEnd;
        std::fwrite(sText.data(), 1, sText.size(), pFile);
    }
    return FinishFile(pFile);
}

bool MeshFileWriter::WriteSTLBinary()
{
    std::FILE* pFile = OpenOutputFile();
    if (pFile == nullptr) {
        return false;
    }
    unsigned char header[kBinaryHeaderSize + 4];
    std::memset(header, '-', kBinaryHeaderSize - 1);
    std::memcpy(header, kBinaryHeaderText, sizeof(kBinaryHeaderText) - 1);
    header[kBinaryHeaderSize - 1] = 0;
    uint64_t nCount = 0;
    for (const MeshWriteObject& object : m_vObjects) {
        if (object.mesh != nullptr) {
            nCount += object.mesh->GetTriangleCount();
        }
    }
    PutUInt32(header + kBinaryHeaderSize, static_cast<uint32_t>(std::min<uint64_t>(nCount, 0xFFFFFFFFu)));
    std::fwrite(header, 1, sizeof(header), pFile);

    std::vector<STLFacet> vFacets;
    unsigned char record[50];
    for (const MeshWriteObject& object : m_vObjects) {
        if (object.mesh == nullptr) {
            continue;
        }
        GatherFacets(*this, *object.mesh, vFacets);
        for (const STLFacet& facet : vFacets) {
            for (int j = 0; j < 3; ++j) {
                PutFloat(record + 4 * j, facet.vNormal[j]);
            }
            for (int k = 0; k < 3; ++k) {
                for (int j = 0; j < 3; ++j) {
                    PutFloat(record + 12 + 12 * k + 4 * j, facet.vCorners[k][j]);
                }
            }
            PutUInt16(record + 48, FacetAttribute(*object.mesh, facet.tID));
            std::fwrite(record, 1, sizeof(record), pFile);
        }
    }
    return FinishFile(pFile);
}

}  // namespace xgm
