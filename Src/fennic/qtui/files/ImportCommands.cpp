/*
 * Leads each way of bringing in a mesh to the same few steps: settle whether to append or replace,
 * get a path, then let a MeshImporter change the host's scene. An empty scene needs no decision
 * and counts as a replace. Sample meshes are the exception: they are read here directly and added
 * mesh by mesh. Paths that start from the window also update the start-up dialog or repaint the
 * view afterwards.
 */
#include "qtui/files/ImportCommands.h"

#include <QFileInfo>

#include <vector>

#include "Core/MeshToolsContext.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneObject.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "qtui/files/FileCommandHost.h"
#include "qtui/files/MeshImporter.h"
#include "qtui/files/SceneFileCommands.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"
#include "sys/FileDialogs.h"
#include "sys/ModalBoxes.h"
#include "sys/OptionsDialog.h"
#include "sys/UsageCaptureManager.h"

namespace fc {

namespace {

// Keys both the lookup of the remembered answer and the dialog that stores it, so the two uses
// must agree.
constexpr int kAppendOrReplaceDialog = 1;

}  // namespace

ImportCommands::ImportCommands(FileCommandHost& host) : m_Host(host) {}

bool ImportCommands::SceneHasObjects() const
{
    return !m_Host.GetFileToolsContext()->GetScene()->GetObjects().empty();
}

ImportCommands::Decision ImportCommands::AskAppendOrReplace(bool bFlipCheckBox)
{
    Config* pConfig = Config::GetInstance();
    // The remembered value is the untranslated key, such as "Append", and not the button's label.
    const QString sRemembered = pConfig->GetDialogActiveOption(kAppendOrReplaceDialog);
    Decision decision = Append;
    // Only a remembered answer this prompt knows skips it; the options dialog
    // asks for anything else and leaves it stored as it is.
    if (sRemembered == QLatin1String("Append") || sRemembered == QLatin1String("Replace")) {
        decision = sRemembered == QLatin1String("Append") ? Append : Replace;
    } else {
        const bool bUnsaved = m_Host.GetFileToolsContext()->GetScene()->IsModified();
        const QString sText =
            bUnsaved ? QObject::tr("The current Fennic document is <b>Unsaved</b>. You can append the imported mesh "
                                   "to the current mesh or replace the current mesh.")
                     : QObject::tr("You can append the imported mesh to the current mesh or replace the current mesh.");
        const QString sAppend = QObject::tr("Append");
        const QString sCancel = QObject::tr("Cancel");
        std::vector<DialogCheckBox> vCheckBoxes;
        if (bFlipCheckBox) {
            // The box starts ticked when the configured up direction is 1.
            vCheckBoxes.push_back({QObject::tr("Flip Z-Y on Import/Export"), pConfig->GetUpDirection() == 1});
        }
        const QString sAnswer = ShowOptionsDialog(
            QObject::tr("Append or Replace?"), sText,
            {{QStringLiteral("Append"), sAppend},
             {QStringLiteral("Replace"), QObject::tr("Replace")},
             {QStringLiteral("Cancel"), sCancel}},
            vCheckBoxes, kAppendOrReplaceDialog, true, QObject::tr("Remember my choice"), m_Host.GetDialogParent());
        // The dialog answers with the button's translated label, hence the comparison with sCancel
        // and sAppend rather than with the keys. Cancel leaves before the up direction or the
        // asset ID is touched.
        if (sAnswer == sCancel) {
            return Cancel;
        }
        decision = sAnswer == sAppend ? Append : Replace;
        if (bFlipCheckBox) {
            // Reads back the state the user left in the box: ticked stores 1, clear stores 0. A
            // remembered answer never gets here, so the stored direction then stays as it is.
            pConfig->SetUpDirection(vCheckBoxes.front().bChecked ? 1 : 0);
        }
    }
    // Applies to a remembered Replace as well as to one just chosen. An append keeps the asset ID,
    // since the scene it belongs to stays.
    if (decision == Replace) {
        m_Host.SetCurrentAssetID(QString());
    }
    return decision;
}

void ImportCommands::ImportFileCommand(bool bWithTextures, bool bAsReference)
{
    // Cleared first so that an answer from an earlier import can't linger; only an append chosen
    // at the prompt sets it again. References append too but leave it false.
    m_Host.SetPointCloudAppend(false);
    bool bAppend = false;
    if (bAsReference) {
        // A reference joins the existing scene, so there is nothing to ask.
        bAppend = true;
    } else if (SceneHasObjects()) {
        const Decision decision = AskAppendOrReplace(true);
        if (decision == Cancel) {
            return;
        }
        bAppend = decision == Append;
        m_Host.SetPointCloudAppend(bAppend);
    }
    const QString sPath = ChooseOpenFileName(m_Host.GetDialogParent(), QObject::tr("Open Mesh"), m_Host.OpenDialogFolder(),
                                             QObject::tr("Mesh Files (*.obj *.ply *.stl *.amf *.off *.fnx)"));
    // An empty path means the file dialog was dismissed; the import is skipped, but the start-up
    // dialog is still raised below.
    if (!sPath.isEmpty()) {
        UsageCaptureManager::GetInstance()->DocumentOpened(sPath);
        std::vector<std::shared_ptr<SceneObject>> vObjects;
        MeshImporter(m_Host).Import(sPath, bWithTextures, bAsReference, bAppend, true, vObjects);
        m_Host.HideStartupOpenDialog();
    }
    m_Host.RaiseStartupOpenDialog();
}

bool ImportCommands::ImportFile(const QString& sPath)
{
    bool bAppend = false;
    if (SceneHasObjects()) {
        // No flip check box here, so the up direction setting is left alone.
        const Decision decision = AskAppendOrReplace(false);
        if (decision == Cancel) {
            return false;
        }
        bAppend = decision == Append;
    }
    if (sPath.isNull()) {
        return false;
    }
    std::vector<std::shared_ptr<SceneObject>> vObjects;
    return MeshImporter(m_Host).Import(sPath, false, false, bAppend, true, vObjects);
}

bool ImportCommands::ImportFile(const QString& sPath, bool bAppend)
{
    if (sPath.isNull()) {
        return false;
    }
    std::vector<std::shared_ptr<SceneObject>> vObjects;
    // The texture choice comes from the configuration here, while the overload that prompts always
    // passes false.
    return MeshImporter(m_Host).Import(sPath, Config::GetInstance()->GetAlwaysImportTextures(), false, bAppend, true,
                                       vObjects);
}

bool ImportCommands::ImportDroppedFile(const QString& sPath, bool bForceNewScene)
{
    // Decided without a prompt: a drop on a scene with objects appends, and bForceNewScene or an
    // empty scene gives a replace.
    const bool bAppend = SceneHasObjects() && !bForceNewScene;
    std::vector<std::shared_ptr<SceneObject>> vObjects;
    const bool bImported = MeshImporter(m_Host).Import(sPath, Config::GetInstance()->GetAlwaysImportTextures(), false,
                                                       bAppend, true, vObjects);
    // Tests the scene and not the result, so a failed drop onto a filled scene still hides the
    // start-up dialog.
    if (SceneHasObjects()) {
        m_Host.HideStartupOpenDialog();
    }
    m_Host.InvalidateView();
    return bImported;
}

bool ImportCommands::OpenOrImportFile(const QString& sPath)
{
    bool bOpened = false;
    // Scene files have their own loader; other files go through the mesh importer, with append and
    // interaction both off.
    if (sPath.endsWith(QLatin1String(".fnx"))) {
        bOpened = SceneFileCommands(m_Host).OpenSceneFile(sPath, false);
    } else {
        std::vector<std::shared_ptr<SceneObject>> vObjects;
        MeshImporter importer(m_Host);
        importer.SetReportProblems(true);
        bOpened = importer.Import(sPath, false, false, false, false, vObjects);
    }
    m_Host.InvalidateView();
    return bOpened;
}

bool ImportCommands::OpenBuiltInModel(const QString& sFileName)
{
    bool bAppend = false;
    if (SceneHasObjects()) {
        const Decision decision = AskAppendOrReplace(false);
        if (decision == Cancel) {
            return false;
        }
        bAppend = decision == Append;
    }
    const QString sPath = xgm::AbstractUI::GetModelsPath(true) + sFileName;
    UsageCaptureManager::GetInstance()->DocumentOpened(sPath);
    // Text meshes write numbers with a decimal point, which a locale with a decimal comma would
    // misread. The previous locale is put back before any message box can appear.
    const std::string sPrevious = xgm::AbstractUI::SetNumericLocale("C");
    xgm::MeshFileReader reader(xgm::AbstractUI::ToWString(sPath));
    // A file that reads well but holds no mesh is treated as a failure, so the loop below has at
    // least one mesh and a replace does make a new scene.
    const bool bRead = reader.Read() && reader.GetMeshCount() > 0;
    xgm::AbstractUI::RestoreNumericLocale(sPrevious);
    if (!bRead) {
        ShowModalMessageBox(QObject::tr("Error opening file :"),
                            QStringLiteral("%1: %2").arg(sPath, QString::fromStdString(reader.GetError())),
                            ModalIconCritical, QObject::tr("Ok"));
        m_Host.RaiseStartupOpenDialog();
        return false;
    }
    MeshImporter importer(m_Host);
    xgm::XForm3d adjustment;
    int nMode = MeshImporter::AppendAsIs;
    // Fitting only matters next to existing objects. When replacing, nMode stays AppendAsIs and no
    // adjustment is passed on.
    if (bAppend) {
        Wm4::AxisAlignedBox3f bounds;
        reader.GetBounds(bounds);
        nMode = importer.CheckAppendScale(bounds, adjustment, false);
    }
    for (unsigned i = 0; i < reader.GetMeshCount(); ++i) {
        const std::shared_ptr<xgm::GSurface> pSurface = reader.GetMesh(i);
        // Materials and UV layers are dropped before the surface enters the scene, so samples
        // arrive as plain geometry.
        pSurface->SetMaterialSet(nullptr);
        pSurface->RemoveUVLayers();
        // Only the first mesh may replace the scene; later ones must append or they would wipe out
        // those before them. With three meshes and Replace, mesh 0 makes the scene and meshes 1
        // and 2 join it. With Append, all three join the existing scene.
        if (i == 0 && !bAppend) {
            importer.NewSceneFromMesh(sPath, pSurface, MeshImporter::kMillimetres);
        } else {
            // The meshes of one file share a single adjustment, which keeps their sizes and
            // positions relative to each other.
            importer.AppendMeshToScene(sPath, pSurface, nMode != MeshImporter::AppendAsIs ? &adjustment : nullptr);
        }
    }
    m_Host.HideStartupOpenDialog();
    m_Host.RaiseStartupOpenDialog();
    return true;
}

}  // namespace fc
