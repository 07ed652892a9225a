// Wavefront OBJ output of the first object, with a material library beside it
// when the surface has materials. Every vertex gets a normal line, so a face
// corner's normal index always equals its vertex index. The OBJ is written
// to a temporary file first and replaces the old one only after the library
// was written too: an export whose library cannot be written fails whole.

#include <algorithm>
#include <utility>
#include <vector>

#include "base/AtomicFileWriter.h"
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

// "vt u v" with the line end.
std::string TextureLine(float u, float v, const std::string& sEnd)
{
    return "vt " + MeshFileWriter::FormatFloat(u, kPrecision) + " " + MeshFileWriter::FormatFloat(v, kPrecision) + sEnd;
}

void Report(ProgressMonitor* pProgress, unsigned nValue, unsigned nFirst, unsigned nSecond, const char* pText)
{
    if (pProgress != nullptr) {
        pProgress->SetCurrentStep(nValue);
        pProgress->SetTextArgs(nFirst, nSecond);
        pProgress->SetText(pText);
    }
}

void ReportText(ProgressMonitor* pProgress, unsigned nFirst, unsigned nSecond, const char* pText)
{
    if (pProgress != nullptr) {
        pProgress->SetTextArgs(nFirst, nSecond);
        pProgress->SetText(pText);
    }
}

}  // namespace

// The state of one OBJ write and its steps, in the order WriteOBJ runs them.
struct MeshFileWriter::OBJSteps
{
    explicit OBJSteps(MeshFileWriter& writer) : w(writer), sEnd(LineEnd()) {}

    // The first object: its surface (may be null) and mesh. False with a text
    // when there is no mesh to write.
    bool TakeObject();
    bool OpenFile();
    void StartProgress();
    // Whether a material library goes beside the OBJ, and its path.
    void FindMaterials();
    void ChooseTextureSource();
    void WriteMaterialLibraryLine();
    void WriteVertices();
    // The vertex lines of one vertex: position (and colour), normal, and the
    // per-vertex texture coordinate of MeshUVSet and VertexUV.
    std::string VertexBlock(unsigned vID) const;
    void WriteTextureCoordinates();
    // Faces by group when groups are written (unsigned, so ungrouped faces
    // come last), else by triangle id.
    void OrderFaces();
    void WriteFaces();
    // The face line of triangle tID, with the group and material lines that
    // start a run before it.
    std::string FaceLines(size_t nFace);
    // Written after the OBJ body, before the OBJ is put in place: a library
    // that cannot be written fails the export and keeps the old OBJ.
    bool WriteMaterialLibrary();

    MeshFileWriter& w;
    const std::string sEnd;
    GSurface* pSurface = nullptr;
    const VFTriangleMesh* pMesh = nullptr;
    std::FILE* pFile = nullptr;
    unsigned nVertexCount = 0;
    unsigned nTriangleCount = 0;

    std::shared_ptr<MaterialSet> pMaterials;
    bool bWriteMTL = false;
    std::wstring sMTLPath;

    bool bMeshUVSet = false;
    bool bVertexUV = false;
    bool bSurfaceUVList = false;
    const UVLayerMesh* pLayer = nullptr;
    std::vector<Wm4::Vector2f> vMeshUVs;  // MeshUVSet: one UV per vertex id

    std::vector<unsigned> vIndex;    // vertex id -> 0-based OBJ index
    std::vector<unsigned> vUVIndex;  // UV-layer vertex id -> 0-based texture index
    std::vector<std::pair<unsigned, unsigned>> vFaces;  // (group, triangle) in writing order
    bool bGroups = false;
    int nPreviousGroup = 0;
    unsigned nCurrentMaterial = kInvalidID;
};

bool MeshFileWriter::WriteOBJ()
{
    lgASSERT(NumObjects() == 1);
    OBJSteps steps(*this);
    if (!steps.TakeObject() || !steps.OpenFile()) {
        return false;
    }
    steps.StartProgress();
    steps.FindMaterials();
    steps.ChooseTextureSource();
    ReportText(m_pProgress, steps.nVertexCount, 0, "Writing %1 vertices...");
    steps.WriteMaterialLibraryLine();
    steps.WriteVertices();
    steps.WriteTextureCoordinates();
    ReportText(m_pProgress, steps.nTriangleCount, 0, "Writing %1 faces...");
    steps.OrderFaces();
    steps.WriteFaces();
    return steps.WriteMaterialLibrary() && FinishFile(steps.pFile);
}

bool MeshFileWriter::OBJSteps::TakeObject()
{
    if (w.m_vObjects.empty() || w.m_vObjects[0].mesh == nullptr) {
        w.m_sError = "No mesh to write";
        return false;
    }
    pSurface = w.m_vObjects[0].surface;
    pMesh = w.m_vObjects[0].mesh;
    nVertexCount = pMesh->GetVertexCount();
    nTriangleCount = pMesh->GetTriangleCount();
    return true;
}

bool MeshFileWriter::OBJSteps::OpenFile()
{
    pFile = w.OpenOutputFile();
    return pFile != nullptr;
}

void MeshFileWriter::OBJSteps::StartProgress()
{
    if (w.m_pProgress != nullptr) {
        w.m_pProgress->SetStepCount(nTriangleCount + nVertexCount);
        w.m_pProgress->SetCurrentStep(0);
    }
}

void MeshFileWriter::OBJSteps::FindMaterials()
{
    if (pSurface != nullptr) {
        pMaterials = pSurface->GetMaterialSet();
    }
    bWriteMTL = pMaterials != nullptr && pMaterials->GetMaterialCount() > 0;
    if (bWriteMTL) {
        sMTLPath = ReplaceExtension(w.m_sPath, L".mtl");
    }
}

void MeshFileWriter::OBJSteps::ChooseTextureSource()
{
    const VFTriangleMesh& mesh = *pMesh;
    bMeshUVSet = (w.m_eOBJUVMode == MeshUVSet) && mesh.HasUVSet(0);
    bVertexUV = (w.m_eOBJUVMode == VertexUV);
    if (w.m_eOBJUVMode == UVLayer && pSurface != nullptr && pSurface->GetUVLayerCount() > 0) {
        pLayer = pSurface->GetUVLayer(0, false);
    }
    bSurfaceUVList = (w.m_eOBJUVMode == SurfaceUVList) && pSurface != nullptr;
    if (bMeshUVSet) {
        vMeshUVs.assign(mesh.GetMaxVertexID(), Wm4::Vector2f(-5.0f, -5.0f));
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            Wm4::Vector2f uv;
            if (mesh.GetUV(*it, 0, uv)) {
                vMeshUVs[*it] = uv;
            }
        }
    }
}

void MeshFileWriter::OBJSteps::WriteMaterialLibraryLine()
{
    if (bWriteMTL) {
        Put(pFile, "mtllib " + QuoteName(NarrowText(FileNameOf(sMTLPath)), false) + sEnd);
    }
}

std::string MeshFileWriter::OBJSteps::VertexBlock(unsigned vID) const
{
    Wm4::Vector3f vPosition, vNormal;
    pMesh->GetVertex(vID, vPosition, &vNormal);
    vPosition = w.ApplyExportTransforms(vPosition);
    vNormal = w.ApplyExportNormalTransforms(vNormal);

    std::string sBlock = "v " + FormatFloat(vPosition[0], kPrecision) + " " + FormatFloat(vPosition[1], kPrecision) +
                         " " + FormatFloat(vPosition[2], kPrecision);
    if (w.m_bWriteVertexColors) {
        Wm4::Vector4f vColor;
        pMesh->GetVertexColor(vID, vColor);
        for (int j = 0; j < 3; ++j) {
            sBlock += " " + FormatFloat(vColor[j], kPrecision);
        }
    }
    sBlock += sEnd;
    sBlock += "vn " + FormatFloat(vNormal[0], kPrecision) + " " + FormatFloat(vNormal[1], kPrecision) + " " +
              FormatFloat(vNormal[2], kPrecision) + sEnd;
    if (bMeshUVSet || bVertexUV) {
        const Wm4::Vector2f uv = bMeshUVSet ? vMeshUVs[vID] : pMesh->GetVertexAux(vID);
        sBlock += TextureLine(uv[0], uv[1], sEnd);
    }
    return sBlock;
}

void MeshFileWriter::OBJSteps::WriteVertices()
{
    vIndex.assign(pMesh->GetMaxVertexID(), 0);
    unsigned nLines = 0;
    unsigned nDistinct = 0;
    for (auto it = pMesh->VerticesBegin(); it != pMesh->VerticesEnd(); ++it) {
        const unsigned vID = *it;
        const std::string sBlock = VertexBlock(vID);
        if (w.m_bKeepVertexIDs) {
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
            Report(w.m_pProgress, nDistinct, nDistinct, nVertexCount, "Wrote %1/%2 Vertices...");
        }
    }
}

void MeshFileWriter::OBJSteps::WriteTextureCoordinates()
{
    if (bSurfaceUVList) {
        const UVList& uvs = pSurface->GetUVList();
        for (size_t i = 0; i < uvs.size(); ++i) {
            Put(pFile, TextureLine(uvs[i][0], uvs[i][1], sEnd));
        }
    }
    if (pLayer != nullptr) {
        vUVIndex.assign(pLayer->GetMaxVertexID(), 0);
        unsigned nUV = 0;
        for (auto it = pLayer->VerticesBegin(); it != pLayer->VerticesEnd(); ++it) {
            Wm4::Vector3f vUV;
            pLayer->GetVertex(*it, vUV);
            Put(pFile, TextureLine(vUV[0], vUV[1], sEnd));
            vUVIndex[*it] = nUV++;
        }
    }
}

void MeshFileWriter::OBJSteps::OrderFaces()
{
    bGroups = w.m_bWriteGroupTags || w.m_bWriteGroupNames;
    vFaces.reserve(nTriangleCount);
    for (auto it = pMesh->TrianglesBegin(); it != pMesh->TrianglesEnd(); ++it) {
        vFaces.emplace_back(pMesh->GetTriangleGroup(*it), *it);
    }
    if (bGroups) {
        std::sort(vFaces.begin(), vFaces.end());
    }
}

std::string MeshFileWriter::OBJSteps::FaceLines(size_t nFace)
{
    const unsigned tID = vFaces[nFace].second;
    std::string sLines;
    if (bGroups) {
        const unsigned nGroupID = vFaces[nFace].first;
        const int g = (nGroupID == kInvalidID) ? -1 : static_cast<int>(nGroupID);
        if (nFace == 0 || g != nPreviousGroup) {
            if (w.m_bWriteGroupTags) {
                sLines += "# fc_gid " + std::to_string(g) + sEnd;
            }
            if (w.m_bWriteGroupNames) {
                sLines += "g fcGroup" + std::to_string(g) + sEnd;
            }
        }
        nPreviousGroup = g;
    }

    unsigned nVertices[3];
    pMesh->GetTriangle(tID, nVertices);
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
        if (bWriteMTL) {
            // The UV triangle's group is the face's material.
            const unsigned nMaterial = pLayer->GetTriangleGroup(tID);
            if (nMaterial != nCurrentMaterial) {
                nCurrentMaterial = nMaterial;
                const std::shared_ptr<Material> pMaterial = pMaterials->GetMaterial(static_cast<int32_t>(nMaterial));
                sLines += "usemtl " +
                          (pMaterial != nullptr ? MaterialWord(pMaterial->GetName()) : std::string("NO_MATERIAL")) +
                          sEnd;
            }
        }
    }

    sLines += "f ";
    for (int j = 0; j < 3; ++j) {
        const std::string sVertex = std::to_string(a[j]);
        sLines += sVertex;
        sLines += bTexture ? ("/" + std::to_string(t[j]) + "/") : std::string("//");
        sLines += sVertex + " ";
    }
    sLines += sEnd;
    return sLines;
}

void MeshFileWriter::OBJSteps::WriteFaces()
{
    for (size_t i = 0; i < vFaces.size(); ++i) {
        Put(pFile, FaceLines(i));
        const unsigned nFaces = static_cast<unsigned>(i + 1);
        if (nFaces % kProgressStep == 0) {
            Report(w.m_pProgress, nVertexCount + nFaces, nFaces, nTriangleCount, "Wrote %1/%2 Faces...");
        }
    }
}

bool MeshFileWriter::OBJSteps::WriteMaterialLibrary()
{
    if (!bWriteMTL || w.WriteMTL(pMaterials, sMTLPath)) {
        return true;
    }
    DebugPrintf("Error writing material file %s\n", NarrowText(FileNameOf(sMTLPath)).c_str());
    return false;
}

bool MeshFileWriter::WriteMTL(const std::shared_ptr<MaterialSet>& pMaterials, const std::wstring& sPath)
{
    std::unique_ptr<AtomicFileWriter> pOutput = OpenForWriting(sPath);
    if (!pOutput) {
        m_sError = "Cannot open or write to file " + NarrowText(sPath);
        return false;
    }
    std::FILE* pFile = pOutput->Open();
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
    if (std::ferror(pFile) != 0 || !pOutput->Commit()) {
        m_sError = "Cannot open or write to file " + NarrowText(sPath);
        return false;
    }
    return true;
}

}  // namespace xgm
