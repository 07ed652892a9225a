#pragma once
// Writes one or more triangle meshes to a file whose format follows from the
// file's extension (MeshIO). One writer per file: construct with the path,
// optionally set export transforms, add objects, set options, Write once,
// read GetError() on false. The writer owns nothing it writes: surfaces and
// meshes stay the caller's and must outlive Write.
//
// Conventions shared by the format writers (each in its own source file):
// the file is written beside the target and replaces it only once complete
// (AtomicFileWriter), so a failed write leaves the old file as it was; a
// material library is written the same way, and an OBJ export whose library
// cannot be written fails as a whole. Text lines end with CR LF; floats are
// written like printf's %g of the value widened to double with the format's
// precision (FormatFloat); vertices and triangles are visited in ascending id
// order; every written position and normal goes through the export
// transforms in list order (ApplyExportTransforms); on success the error text
// becomes "no error".

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "geometry/XForm3.h"
#include "mesh/io/MeshIO.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class AtomicFileWriter;
class GSurface;
class MaterialSet;
class VFTriangleMesh;

// One object to write.
struct MeshWriteObject
{
    std::string name;              // "Object%d" (1-based position) when the caller gives none
    GSurface* surface = nullptr;   // not owned; null for an object added as a bare mesh
    VFTriangleMesh* mesh = nullptr;  // not owned; the surface's mesh, or the bare mesh
};

class MeshFileWriter : public MeshIO
{
public:
    // Where the OBJ writer takes texture coordinates from.
    enum OBJUVMode : int32_t
    {
        None = 0,           // no texture coordinates
        SurfaceUVList = 1,  // the surface's UV list (written, not referenced by faces)
        MeshUVSet = 2,      // UV set 0 of the mesh, one UV per vertex
        VertexUV = 3,       // the UV pair stored in each mesh vertex
        UVLayer = 4         // the surface's first UV layer, with per-face materials
    };

    explicit MeshFileWriter(const std::wstring& sPath);
    ~MeshFileWriter() override;

    // Appends {name, surface, the surface's mesh}; a null name gives
    // "Object%d" with the number of objects already added plus one.
    void AddObject(GSurface* pSurface, const std::string* pName = nullptr);
    // Appends {name, no surface, mesh}, named the same way.
    void AddMesh(VFTriangleMesh* pMesh, const std::string* pName = nullptr);

    // Replaces the transform list by t.
    void SetTransform(const XForm3d& t);
    // Appends t; transforms apply in list order.
    void AddTransform(const XForm3d& t);

    unsigned NumObjects() const { return static_cast<unsigned>(m_vObjects.size()); }
    const MeshWriteObject& GetObject(unsigned nIndex) const { return m_vObjects[nIndex]; }
    const std::vector<XForm3d>& GetTransforms() const { return m_vTransforms; }

    // Dispatches on the format code; "Unrecognized format" for formats
    // without writer (OFF, ASC, unknown extensions).
    bool Write() override;

    // ---- Options: plain fields, set between construction and Write ----------
    std::vector<MeshWriteObject> m_vObjects;
    int32_t m_eOBJUVMode;                 // OBJUVMode
    std::vector<XForm3d> m_vTransforms;
    bool m_bWriteVertexColors;            // OBJ vertex lines carry r g b
    bool m_bWriteGroupTags;               // OBJ "# fc_gid " line before each group run
    bool m_bWriteGroupNames;              // OBJ "g fcGroup%d" line before each group run
    int32_t m_bWriteAlpha;                // COLLADA 4th colour component
    bool m_bKeepVertexIDs;                // OBJ vertex line k+1 holds vertex id k
    bool m_bZUp = false;                  // COLLADA up axis: +Z in the written data (else +Y)

    // ---- Shared helpers of the format writers -------------------------------
    // printf's %g of the value widened to double with nPrecision digits, in
    // the C locale whatever the process locale.
    static std::string FormatFloat(double fValue, int nPrecision);
    // Applies every export transform in list order.
    Wm4::Vector3f ApplyExportTransforms(const Wm4::Vector3f& vPoint) const;
    Wm4::Vector3f ApplyExportNormalTransforms(const Wm4::Vector3f& vNormal) const;

protected:
    // ---- Format writers (each in its own source file) -----------------------
    bool WriteOBJ();
    bool WriteMTL(const std::shared_ptr<MaterialSet>& pMaterials, const std::wstring& sPath);
    bool WriteSTL();
    bool WriteSTLAscii();
    bool WriteSTLBinary();
    bool WritePLY();
    bool WriteCOLLADA();
    bool WriteAMF();
    bool WriteVRML();
    bool WriteSMESH();

    // A writer for sPath whose file is open for binary writing (line ends are
    // written explicitly); null when it cannot be opened (a folder, device or
    // pipe at the path, a missing folder, no permission, a path that is not
    // valid text). Nothing replaces the file at sPath before Commit.
    static std::unique_ptr<AtomicFileWriter> OpenForWriting(const std::wstring& sPath);
    // Opens the writer's own file (m_sPath); null with the error text "Cannot
    // open file". The writer keeps the file: the format writer writes to it
    // and ends with FinishFile, never closes it itself.
    std::FILE* OpenOutputFile();
    // Puts the file from OpenOutputFile in place of the old one. When anything
    // written was lost (disk full, I/O error) the old file stays, the error
    // text becomes "Error writing file" and the result is false; otherwise
    // "no error" and true.
    bool FinishFile(std::FILE* pFile);
    // The text-format line end.
    static const char* LineEnd() { return "\r\n"; }
    // A file or solid name as the text formats write it: between double
    // quotes when bAlways or when it holds a space, else unchanged. Nothing
    // inside is escaped, so that the OBJ reader, which only strips the
    // quotes, finds the same name again.
    static std::string QuoteName(const std::string& sName, bool bAlways);
    // Narrow (UTF-8) form of a wide string.
    static std::string NarrowText(const std::wstring& sText);

private:
    // The steps of WriteOBJ.
    struct OBJSteps;
    friend struct OBJSteps;

    // The file of the running Write until FinishFile puts it in place; a
    // format writer that stops early leaves it to be discarded.
    std::unique_ptr<AtomicFileWriter> m_pOutput;
};

}  // namespace xgm
