/*
 * Writes a scene's meshes to a file the user picks, going through the back end, and supplies the
 * helpers for that: unit scale, file naming and a temporary work folder. The export asks for the
 * path first, then gathers the meshes, loads them into the back end as one assembly and saves from
 * it once or twice. The back end holds that assembly between calls, so it must be set before any
 * save.
 */
#include "prx/model/PrintExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>

#include "Core/ToolManager.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "bwx/BrackwaterAPI.h"
#include "mesh/core/LengthUnits.h"
#include "prx/model/PRXActionHandler.h"
#include "prx/model/PrintMeshExchange.h"
#include "prx/model/PrintersData.h"
#include "sys/FileDialogs.h"
#include "sys/ModalBoxes.h"
#include "sys/SettingsLock.h"

namespace prx {
namespace {

QString ExportText(const char* pText) { return QCoreApplication::translate("QObject", pText); }

// MakerBot's software is the one that takes THING files.
bool ActivePrinterTakesThingFiles()
{
    return PrintersData::Instance()->GetActivePrinterName().contains(QStringLiteral("makerbot"), Qt::CaseInsensitive);
}

QString StartFolder()
{
    const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
    return pSettings->value(QStringLiteral("MainWindow/SaveFilePath"), QString()).toString();
}

void TellExportFailed()
{
    ShowModalMessageBox(ExportText("Cannot Export"), ExportText("Exporting to a file failed..."), fc::ModalIconCritical, ExportText("Ok"));
}

}  // namespace

float GetMillimetreScale(const fc::ToolManager* pManager)
{
    if (pManager == nullptr) {
        return 1.0f;
    }
    const int nMillimetres = 3;
    return float(xgm::GetUnitsConversionFactor(nMillimetres, pManager->GetSceneUnits())) *
           float(pManager->GetSceneToWorldScale());
}

QString MakeTempFolderName()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

std::string CombinedFileName(const std::string& sPath)
{
    const QString sFull = QString::fromStdString(sPath);
    const QFileInfo info(sFull);
    const QString sName = info.fileName();
    const int nDot = sName.lastIndexOf(QLatin1Char('.'));
    // Only a dot after the first character starts an extension: "part.v2.stl" gives
    // "part.v2_combined.stl", while ".stl" gives ".stl_combined".
    const QString sStem = nDot > 0 ? sName.left(nDot) : sName;
    const QString sExtension = nDot > 0 ? sName.mid(nDot) : QString();
    // Cut from the original text by length, so the folder keeps its separators as they were passed
    // in.
    const QString sFolder = sFull.left(sFull.size() - sName.size());
    return (sFolder + sStem + QStringLiteral("_combined") + sExtension).toStdString();
}

// QTemporaryDir creates the folder at once, putting random characters in place of the X's; a
// failure shows only through IsValid.
PrivateWorkFolder::PrivateWorkFolder()
    : m_pFolder(std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + MakeTempFolderName() +
                                                 QStringLiteral("-XXXXXX")))
{
}

// Defined here, where QTemporaryDir is a complete type, as the unique_ptr needs to delete it.
PrivateWorkFolder::~PrivateWorkFolder() = default;

bool PrivateWorkFolder::IsValid() const { return m_pFolder->isValid(); }

std::string PrivateWorkFolder::Path() const { return (m_pFolder->path() + QLatin1Char('/')).toStdString(); }

void ExportSceneMeshes(QWidget* pParent, const fc::Scene& scene, float fScale)
{
    const QString sStl = QStringLiteral("STL Format (*.stl)");
    QString sFilter = sStl;
    if (ActivePrinterTakesThingFiles()) {
        sFilter += QStringLiteral(";;THING (*.thing)");
    }
    const QString sTitle =
        sFilter.contains(QStringLiteral(";;")) ? ExportText("Export Mesh") : ExportText("Export Mesh") + ExportText(" as ") + sFilter;
    // Goes in as the STL filter and is read again after the dialog to decide on the combined file.
    QString sPicked = sStl;
    const QString sPath = fc::ChooseSaveFileName(pParent, sTitle, StartFolder(), sFilter, sPicked);
    // A cancelled dialog gives an empty path and ends the export without the failure message.
    if (sPath.isEmpty() || !PRXActionHandler::IsValidFileName(sPath)) {
        return;
    }
    std::vector<std::shared_ptr<fc::MeshSO>> vObjects;
    for (const std::shared_ptr<fc::SceneObject>& pObject : scene.GetObjects()) {
        if (auto pMesh = std::dynamic_pointer_cast<fc::MeshSO>(pObject); pMesh != nullptr && pMesh->GetSurface()) {
            vObjects.push_back(pMesh);
        }
    }
    if (vObjects.empty()) {
        TellExportFailed();
        return;
    }
    // Must outlive both saves, since its destructor removes the folder they work in.
    const PrivateWorkFolder folder;
    Bwx::APIAssembly assembly;
    ToAPIAssembly(vObjects, assembly, fScale);
    const std::string sFile = QDir::toNativeSeparators(sPath).toStdString();
    const std::string sWork = folder.Path();
    // The order matters: each step runs only if the one before succeeded, so nothing is saved from
    // an assembly that was not accepted.
    bool bWritten = folder.IsValid() && Bwx::SetAssembly(assembly) == Bwx::API_OK &&
                    Bwx::SaveModel(sFile.c_str(), false, false, sWork.c_str()) == Bwx::API_OK;
    // Saves the same assembly a second time under the combined name. If this fails, the failure is
    // reported although the first file has been written.
    if (bWritten && sPicked.contains(QStringLiteral("stl"), Qt::CaseInsensitive) && vObjects.size() >= 2) {
        const std::string sCombined = CombinedFileName(sFile);
        bWritten = Bwx::SaveModel(sCombined.c_str(), false, true, sWork.c_str()) == Bwx::API_OK;
    }
    if (!bWritten) {
        TellExportFailed();
    }
}

}  // namespace prx
