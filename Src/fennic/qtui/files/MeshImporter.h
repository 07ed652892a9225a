#pragma once
// The import procedure every way of bringing a mesh file into the scene ends
// in: the file is read (on a progress window's worker thread when
// interactive), materials and UV layers are kept or dropped, the file's up
// axis is turned into the scene's (+Y), and the meshes either start a new
// scene, the first one normalised to the unit box whose map becomes the scene
// transform, or are appended through the scene transform, optionally scaled or
// shifted to fit what is already there. Scene files (suffix "fnx") go to the
// scene-file commands instead.

#include <QString>

#include <memory>
#include <vector>

#include "geometry/XForm3.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {
class GSurface;
}

namespace fc {

class FileCommandHost;
class MeshSO;
class SceneObject;
class StaticReferenceMeshSO;

class MeshImporter
{
public:
    /// What the fit check decided for appended meshes.
    enum AppendMode
    {
        AppendAsIs = 0,
        AppendShifted = 1,
        AppendScaled = 2
    };

    /// The unit code of millimetres, the scene's default.
    static constexpr int kMillimetres = 3;

    explicit MeshImporter(FileCommandHost& host);

    /// Reads the file and adds its meshes (see the class comment); every object
    /// made is appended to vObjects. Interactive: the progress window, the
    /// error box, the remembered file and the fit prompts. False, with the
    /// scene and its history unchanged, when the file cannot be read or holds
    /// no mesh.
    bool Import(const QString& sPath, bool bWithTextures, bool bAsReference, bool bAppend, bool bInteractive,
                std::vector<std::shared_ptr<SceneObject>>& vObjects);
    /// Shows read failures and warnings in boxes also when not interactive
    /// (a file the user named on the command line).
    void SetReportProblems(bool bReport) { m_bReportProblems = bReport; }
    /// Whether the name ends in the suffix of a mesh format the readers take
    /// (OBJ, OFF, STL, PLY, AMF; any case).
    static bool IsMeshFileName(const QString& sPath);
    /// Refuses a path that names something other than a file (a named pipe,
    /// a device or a socket, which a reader could wait on for ever, or a folder)
    /// before anything opens it: logs why, shows it in an "Error opening
    /// file :" box when bShowBox, and returns true. False for a file or a
    /// path that does not exist (whose reader says so).
    static bool RefuseIfNotAFile(const QString& sPath, bool bShowBox);

    /// A new mesh object moved from file into scene coordinates, then through
    /// the adjustment when there is one, added, named after the file and
    /// selected, followed by an interaction guard.
    std::shared_ptr<MeshSO> AppendMeshToScene(const QString& sPath, const std::shared_ptr<xgm::GSurface>& pSurface,
                                              const xgm::XForm3d* pAdjustment);
    /// The same as a reference object, its vertices coloured (0.6, 0.9, 0.6).
    std::shared_ptr<StaticReferenceMeshSO> AppendReferenceMesh(const QString& sPath,
                                                               const std::shared_ptr<xgm::GSurface>& pSurface,
                                                               const xgm::XForm3d* pAdjustment);
    /// Replaces the scene by one made from the mesh: centred, largest side 2,
    /// that map as the scene transform, the given units, no file, an empty
    /// history with a guard, nothing unsaved, the title naming the file.
    std::shared_ptr<MeshSO> NewSceneFromMesh(const QString& sPath, const std::shared_ptr<xgm::GSurface>& pSurface,
                                             int nUnits);

    /// Compares the appended meshes' file-coordinate box (mapped by the scene
    /// transform) with the scene's box and fills the adjustment: 2 (scale
    /// about the box's centre and move onto the scene's centre) when it is
    /// under a tenth or over three times the scene's size, 1 (move) when its
    /// centre is farther from the scene's than the scene's diagonal, else 0.
    /// With bAsk the user confirms; a remembered "Yes" scales without asking.
    /// A box or scene without size is left alone (0).
    int CheckAppendScale(const Wm4::AxisAlignedBox3f& bounds, xgm::XForm3d& adjustment, bool bAsk);

    /// The scene's +Y from a file's +Z: (x, y, z) becomes (x, z, -y).
    static void TurnZUpToYUp(xgm::GSurface& surface);
    static Wm4::AxisAlignedBox3f TurnZUpToYUp(const Wm4::AxisAlignedBox3f& box);

private:
    FileCommandHost& m_Host;
    bool m_bReportProblems = false;
};

}  // namespace fc
