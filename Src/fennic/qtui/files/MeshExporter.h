#pragma once
// Writes scene meshes to mesh files: the Export command with its format list,
// the export of several objects into one file (one writer object per mesh
// for STL, AMF and COLLADA, one combined object otherwise; an STL file holds
// them all as one solid), the export of
// non-manifold meshes as one file per region, and a quiet export of the whole
// scene into this run's private temporary folder. Meshes come out in the
// units and placement they were imported with (the inverse of the scene
// transform) and, with "DefaultUpDirection" 1, turned back so that the
// scene's +Y is the file's +Z.

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "geometry/XForm3.h"

namespace xgm {
class VFTriangleMesh;
}

namespace fc {

class FileCommandHost;
class SceneObject;

class MeshExporter
{
public:
    using ObjectList = std::vector<std::shared_ptr<SceneObject>>;

    enum Result
    {
        Written,
        Failed,
        /// The user declined the export; nothing was written.
        Cancelled
    };

    explicit MeshExporter(FileCommandHost& host);

    /// The Export command: the first selected object must be a mesh; the
    /// format list (with the one-file-per-region entries only for a
    /// non-manifold mesh) starts on the remembered filter, which the choice
    /// replaces; STL comes out binary unless an ASCII filter was chosen;
    /// failures are shown.
    void ExportFileCommand();

    /// Writes the mesh objects of the list (others are skipped) to the file,
    /// after asking whether to go on when one is non-manifold. Failed, with
    /// the writer's error text, when nothing could be written; Cancelled when
    /// the user declined. With bRememberFolder the file's folder becomes the
    /// last save folder.
    Result ExportObjects(const QString& sPath, const ObjectList& vObjects, bool bBinary, bool bVertexColours,
                         std::string& sError, bool bRememberFolder);

    /// Writes every region of every mesh object to a file of its own: the
    /// path's base name followed by a counter that runs on across objects
    /// (part.stl: part0.stl, part1.stl, ...), through the transform. False
    /// when an object is not a mesh (nothing more is written) or when a
    /// region could not be written; sError then names the files that failed.
    bool ExportSequence(const QString& sPath, const ObjectList& vObjects, const xgm::XForm3d& transform, bool bBinary,
                        std::string& sError);

    /// Writes every scene object to sBaseName + "." + suffix in a folder of
    /// this run's private temporary folder that is emptied first; the suffix
    /// is the scene file's when that is "stl" or "obj", else sDefaultSuffix.
    /// The written path, or empty when nothing (or an empty file) was written
    /// or the user declined.
    QString ExportSceneToTempFile(const QString& sBaseName, const QString& sDefaultSuffix, bool bUseTemporaryFolder);

    /// The export dialog's format filters, in order.
    static QStringList FormatFilters(bool bWithRegionSequences);
    /// An edge shared by more than two triangles.
    static bool HasNonManifoldEdges(const xgm::VFTriangleMesh& mesh);

private:
    FileCommandHost& m_Host;
};

}  // namespace fc
