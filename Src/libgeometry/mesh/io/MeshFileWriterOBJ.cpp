// Wavefront OBJ output of the first object, with a material library beside it
// when the surface has materials. Every vertex gets a normal line, so a face
// corner's normal index always equals its vertex index.

#include <algorithm>
#include <utility>
#include <vector>

#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/io/MeshFileWriter.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

const int kPrecision = 10;
const unsigned kProgressStep = 1000;
const unsigned kInvalidID = IMesh::InvalidID;

// sPath with the extension of its file name replaced by sExtension (appended
// when the file name has none).
std::wstring ReplaceExtension(const std::wstring& sPath, const std::wstring& sExtension)
{
    const size_t nSep = sPath.find_last_of(L"/\\");
    const size_t nNameStart = (nSep == std::wstring::npos) ? 0 : nSep + 1;
    const size_t nDot = sPath.rfind(L'.');
    if (nDot == std::wstring::npos || nDot < nNameStart) {
        return sPath + sExtension;
    }
    return sPath.substr(0, nDot) + sExtension;
}

std::wstring FileNameOf(const std::wstring& sPath)
{
    const size_t nSep = sPath.find_last_of(L"/\\");
    return (nSep == std::wstring::npos) ? sPath : sPath.substr(nSep + 1);
}

// A material name as one word of a "newmtl" or "usemtl" line: the reader
// takes the first white-space-delimited word, so white space and control
// characters (which could also start a line of their own) become '_', and an
// empty name becomes "_". Both lines use the same form, so faces still find
// their material.
std::string MaterialWord(const std::string& sName)
{
    if (sName.empty()) {
        return std::string("_");
    }
    std::string sOut(sName);
    for (char& c : sOut) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) {
            c = '_';
        }
    }
    return sOut;
}

void Put(std::FILE* pFile, const std::string& sText)
{
    std::fwrite(sText.data(), 1, sText.size(), pFile);
}

void Report(ProgressMonitor* pProgress, unsigned nValue, unsigned nFirst, unsigned nSecond, const char* pText)
{
    if (pProgress != nullptr) {
        pProgress->SetValue(nValue);
        pProgress->SetArguments(nFirst, nSecond);
        pProgress->SetText(pText);
    }
}

void ReportText(ProgressMonitor* pProgress, unsigned nFirst, unsigned nSecond, const char* pText)
{
    if (pProgress != nullptr) {
        pProgress->SetArguments(nFirst, nSecond);
        pProgress->SetText(pText);
    }
}

}  // namespace

bool MeshFileWriter::WriteOBJ()
{
    lgASSERT(NumObjects() == 1);
    if (m_vObjects.empty() || m_vObjects[0].mesh == nullptr) {
        m_sError = "No mesh to write";
        return false;
    }
    GSurface* pSurface = m_vObjects[0].surface;
    const VFTriangleMesh& mesh = *m_vObjects[0].mesh;

    std::FILE* pFile = OpenOutputFile();
    if (pFile == nullptr) {
        return false;
    }
    const std::string sEnd(LineEnd());
    const unsigned nVertexCount = mesh.GetVertexCount();
    const unsigned nTriangleCount = mesh.GetTriangleCount();
    if (m_pProgress != nullptr) {
        m_pProgress->SetMaximum(nTriangleCount + nVertexCount);
        m_pProgress->SetValue(0);
    }

    // Material library.
    std::shared_ptr<MaterialSet> pMaterials;
    if (pSurface != nullptr) {
        pMaterials = pSurface->GetMaterialSet();
    }
    bool bWroteMTL = false;
    std::wstring sMTLPath;
    if (pMaterials != nullptr && pMaterials->GetMaterialCount() > 0) {
        sMTLPath = ReplaceExtension(m_sPath, L".mtl");
        bWroteMTL = WriteMTL(pMaterials, sMTLPath);
        if (!bWroteMTL) {
            DebugPrintf("Error writing material file %s\n", NarrowText(FileNameOf(sMTLPath)).c_str());
        }
    }

    // Texture-coordinate source.
    const bool bMeshUVSet = (m_eOBJUVMode == MeshUVSet) && mesh.HasUVSet(0);
    const bool bVertexUV = (m_eOBJUVMode == VertexUV);
    const UVLayerMesh* pLayer = nullptr;
    if (m_eOBJUVMode == UVLayer && pSurface != nullptr && pSurface->GetUVLayerCount() > 0) {
        pLayer = pSurface->GetUVLayer(0, false);
    }
    const bool bSurfaceUVList = (m_eOBJUVMode == SurfaceUVList) && pSurface != nullptr;
    std::vector<Wm4::Vector2f> vMeshUVs;
    if (bMeshUVSet) {
        vMeshUVs.assign(mesh.GetMaxVertexID(), Wm4::Vector2f(-5.0f, -5.0f));
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            Wm4::Vector2f uv;
            if (mesh.GetUV(*it, 0, uv)) {
                vMeshUVs[*it] = uv;
            }
        }
    }

    ReportText(m_pProgress, nVertexCount, 0, "Writing %1 vertices...");

    if (bWroteMTL) {
        Put(pFile, "mtllib " + QuoteName(NarrowText(FileNameOf(sMTLPath)), false) + sEnd);
    }

    // Vertices.
    std::vector<unsigned> vIndex(mesh.GetMaxVertexID(), 0);
    unsigned nLines = 0;
    unsigned nDistinct = 0;
    std::string sBlock;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const unsigned vID = *it;
        Wm4::Vector3f vPosition, vNormal;
        mesh.GetVertex(vID, vPosition, &vNormal);
        vPosition = ApplyExportTransforms(vPosition);
        vNormal = ApplyExportNormalTransforms(vNormal);

        sBlock = "v " + FormatFloat(vPosition[0], kPrecision) + " " + FormatFloat(vPosition[1], kPrecision) + " " +
                 FormatFloat(vPosition[2], kPrecision);
        if (m_bWriteVertexColors) {
            Wm4::Vector4f vColor;
            mesh.GetVertexColor(vID, vColor);
            for (int j = 0; j < 3; ++j) {
                sBlock += " " + FormatFloat(vColor[j], kPrecision);
            }
        }
        sBlock += sEnd;
        sBlock += "vn " + FormatFloat(vNormal[0], kPrecision) + " " + FormatFloat(vNormal[1], kPrecision) + " " +
                  FormatFloat(vNormal[2], kPrecision) + sEnd;
        if (bMeshUVSet || bVertexUV) {
            const Wm4::Vector2f uv = bMeshUVSet ? vMeshUVs[vID] : mesh.GetVertexAux(vID);
            sBlock += "vt " + FormatFloat(uv[0], kPrecision) + " " + FormatFloat(uv[1], kPrecision) + sEnd;
        }

        if (m_bKeepVertexIDs) {
            // Repeat the block so that this vertex ends on line vID + 1.
            do {
                Put(pFile, sBlock);
                ++nLines;
            } while (nLines < vID + 1);
            vIndex[vID] = vID;
        } else {
            Put(pFile, sBlock);
            vIndex[vID] = nLines++;
        }
        ++nDistinct;
        if (nDistinct % kProgressStep == 0) {
            Report(m_pProgress, nDistinct, nDistinct, nVertexCount, "Wrote %1/%2 Vertices...");
        }
    }

    if (bSurfaceUVList) {
        const UVList& uvs = pSurface->GetUVList();
        for (size_t i = 0; i < uvs.size(); ++i) {
            Put(pFile, "vt " + FormatFloat(uvs[i][0], kPrecision) + " " + FormatFloat(uvs[i][1], kPrecision) + sEnd);
        }
    }

    std::vector<unsigned> vUVIndex;
    if (pLayer != nullptr) {
        vUVIndex.assign(pLayer->GetMaxVertexID(), 0);
        unsigned nUV = 0;
        for (auto it = pLayer->VerticesBegin(); it != pLayer->VerticesEnd(); ++it) {
            Wm4::Vector3f vUV;
            pLayer->GetVertex(*it, vUV);
            Put(pFile, "vt " + FormatFloat(vUV[0], kPrecision) + " " + FormatFloat(vUV[1], kPrecision) + sEnd);
            vUVIndex[*it] = nUV++;
        }
    }

    ReportText(m_pProgress, nTriangleCount, 0, "Writing %1 faces...");

    // Face order: by group (unsigned, so ungrouped faces come last) when
    // groups are written, else by triangle id.
    const bool bGroups = m_bWriteGroupTags || m_bWriteGroupNames;
    std::vector<std::pair<unsigned, unsigned>> vFaces;  // (group, triangle)
    vFaces.reserve(nTriangleCount);
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        vFaces.emplace_back(mesh.GetTriangleGroup(*it), *it);
    }
    if (bGroups) {
        std::sort(vFaces.begin(), vFaces.end());
    }

    unsigned nCurrentMaterial = kInvalidID;
    int nPreviousGroup = 0;
    unsigned nFaces = 0;
    std::string sLine;
    for (size_t i = 0; i < vFaces.size(); ++i) {
        const unsigned tID = vFaces[i].second;
        sLine.clear();
        if (bGroups) {
            const unsigned nGroupID = vFaces[i].first;
            const int g = (nGroupID == kInvalidID) ? -1 : static_cast<int>(nGroupID);
            if (i == 0 || g != nPreviousGroup) {
                if (m_bWriteGroupTags) {
                    sLine += "# fc_gid " + std::to_string(g) + sEnd;
                }
                if (m_bWriteGroupNames) {
                    sLine += "g fcGroup" + std::to_string(g) + sEnd;
                }
            }
            nPreviousGroup = g;
        }

        unsigned nVertices[3];
        mesh.GetTriangle(tID, nVertices);
        unsigned a[3];
        for (int j = 0; j < 3; ++j) {
            a[j] = vIndex[nVertices[j]] + 1;
        }
        bool bTexture = false;
        unsigned t[3] = {0, 0, 0};
        if (bMeshUVSet || bVertexUV) {
            bTexture = true;
            std::copy(a, a + 3, t);
        } else if (pLayer != nullptr && pLayer->IsTriangle(tID)) {
            unsigned nUVs[3];
            pLayer->GetTriangle(tID, nUVs);
            bTexture = true;
            for (int j = 0; j < 3; ++j) {
                t[j] = vUVIndex[nUVs[j]] + 1;
            }
            if (bWroteMTL) {
                const unsigned nMaterial = pLayer->GetTriangleGroup(tID);
                if (nMaterial != nCurrentMaterial) {
                    nCurrentMaterial = nMaterial;
                    const std::shared_ptr<Material> pMaterial = pMaterials->GetMaterial(static_cast<int32_t>(nMaterial));
                    sLine += "usemtl " + (pMaterial != nullptr ? MaterialWord(pMaterial->GetName()) : std::string("NO_MATERIAL")) +
                             sEnd;
                }
            }
        }

        sLine += "f ";
        for (int j = 0; j < 3; ++j) {
            const std::string sVertex = std::to_string(a[j]);
            sLine += sVertex;
            sLine += bTexture ? ("/" + std::to_string(t[j]) + "/") : std::string("//");
            sLine += sVertex + " ";
        }
        sLine += sEnd;
        Put(pFile, sLine);

        ++nFaces;
        if (nFaces % kProgressStep == 0) {
            Report(m_pProgress, nVertexCount + nFaces, nFaces, nTriangleCount, "Wrote %1/%2 Faces...");
        }
    }
    return FinishFile(pFile);
}

bool MeshFileWriter::WriteMTL(const std::shared_ptr<MaterialSet>& pMaterials, const std::wstring& sPath)
{
    std::FILE* pFile = OpenForWriting(sPath);
    if (pFile == nullptr) {
        m_sError = "Cannot open or write to file" + NarrowText(sPath);
        return false;
    }
    const std::string sEnd(LineEnd());
    std::string sText;
    if (pMaterials != nullptr) {
        for (const std::shared_ptr<Material>& pMaterial : pMaterials->GetMaterials()) {
            if (pMaterial == nullptr) {
                continue;
            }
            sText = "newmtl " + MaterialWord(pMaterial->GetName()) + sEnd;
            sText += "Ka 1.000000 1.000000 1.000000" + sEnd;
            sText += "Ks 0.000000 0.000000 0.000000" + sEnd;
            sText += "d 1" + sEnd;
            sText += "Ns 0.00000" + sEnd;
            sText += "illum 1" + sEnd;
            if (pMaterial->DiffuseMap() != nullptr) {
                sText += "map_Kd " + QuoteName(pMaterial->GetTexturePath(), false) + sEnd;
            }
            sText += sEnd;
            Put(pFile, sText);
        }
    }
    sText = "newmtl NO_MATERIAL" + sEnd;
    sText += "Ka 1.000000 0.000000 0.000000" + sEnd;
    sText += "Ks 0.000000 0.000000 0.000000" + sEnd;
    sText += "d 1" + sEnd;
    sText += "Ns 0.00000" + sEnd;
    sText += "illum 1" + sEnd;
    Put(pFile, sText);
    const bool bOK = FinishFile(pFile);
    if (!bOK) {
        m_sError = "Cannot open or write to file" + NarrowText(sPath);
    }
    return bOK;
}

}  // namespace xgm
