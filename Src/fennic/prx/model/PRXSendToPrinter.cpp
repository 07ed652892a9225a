// Sending the prepared objects to a printer, the direct print to a 3D
// printer of the operating system's pipeline, and saving them to a file.

#include "prx/model/PRXActionHandler.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>
#include <vector>

#include "SceneGraph/MeshSO.h"
#include "bwx/BrackwaterAPI.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrintMeshExchange.h"
#include "prx/model/PrinterSoftware.h"
#include "prx/model/PrintersData.h"
#include "prx/services/OctoprintAPI.h"
#include "sys/AnalyticsSignals.h"
#include "sys/FileDialogs.h"
#include "sys/ModalBoxes.h"
#include "sys/SettingsLock.h"
#include "triform/Exports.h"

namespace prx {
namespace {

QString Tr(const char* pText) { return QCoreApplication::translate("PRXActionHandler", pText); }

QString ActivePrinter() { return PrintersData::Instance()->GetActivePrinterName(); }

// The pipeline's 3D printers are named in UTF-8, as the printer list gave them.
bool IsPipelinePrinter(const QString& sName)
{
    if (!Is3DPrinterPipelineEnabled()) {
        return false;
    }
    int nWidth = 0, nDepth = 0, nHeight = 0;
    bool bAbs = false, bPla = false;
    return IsPrinter3D(sName.toUtf8().constData(), nWidth, nDepth, nHeight, bAbs, bPla);
}

// The joint box of the shown print objects in scene coordinates.
bool PrintObjectsBox(const PRXTool& tool, Wm4::AxisAlignedBox3f& box)
{
    // bAny makes the first object's box replace whatever the caller left in box; later boxes widen
    // it. Objects spanning 0 to 10 and 5 to 30 on an axis give 0 to 30. With no shown object the
    // result is false and box is left as it was, so it must not be read then.
    bool bAny = false;
    for (const std::shared_ptr<fc::MeshSO>& pObject : tool.GetShownPrintObjects()) {
        const Wm4::AxisAlignedBox3f b = pObject->GetBounds(false);
        for (int k = 0; k < 3; ++k) {
            box.Min[k] = bAny ? std::min(box.Min[k], b.Min[k]) : b.Min[k];
            box.Max[k] = bAny ? std::max(box.Max[k], b.Max[k]) : b.Max[k];
        }
        bAny = true;
    }
    return bAny;
}

// Compares extents alone: where the objects stand does not matter, and they are not turned to see
// whether they would fit another way. One axis over the limit is enough, while an extent equal to
// the volume's still fits. With a volume of 200 on an axis, objects from 150 to 340 span 190 and
// pass; 0 to 201 does not.
bool IsLargerThanBuildVolume(const PRXTool& tool)
{
    Wm4::AxisAlignedBox3f box;
    if (!PrintObjectsBox(tool, box)) {
        return false;
    }
    const Wm4::AxisAlignedBox3f volume = tool.GetBuildVolume();
    for (int k = 0; k < 3; ++k) {
        if (box.Max[k] - box.Min[k] > volume.Max[k] - volume.Min[k]) {
            return true;
        }
    }
    return false;
}

QString StartFolder()
{
    const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
    return pSettings->value(QStringLiteral("MainWindow/SaveFilePath"), QString()).toString();
}

}  // namespace

// A back end that cannot give the parameters counts as not extrusion. onSave hands the answer on
// to the export.
bool IsActivePrinterExtrusion()
{
    Bwx::PrinterParams params;
    return Bwx::GetActivePrinterParameters(params) == Bwx::API_OK && params.technology == "extrusion";
}

// Tests the name without its folder and last extension. The lookahead turns away the listed device
// names and names starting with a dot; the character class turns away control characters and path
// signs, and its + an empty name. So CON.stl and CON.a.stl fail, CONE.stl passes, and .stl fails
// because its base name is empty.
bool PRXActionHandler::IsValidFileName(const QString& sPath)
{
    static const QRegularExpression s_Name(QStringLiteral(
        "^(?!^(PRN|AUX|CLOCK\\$|NUL|CON|COM\\d|LPT\\d|\\..*)(\\..+)?$)[^\\x00-\\x1f\\\\?*:\\;|/]+$"));
    return s_Name.match(QFileInfo(sPath).completeBaseName()).hasMatch();
}

// Covers the first two routes of onSendToPrinter, the system's pipeline and OctoPrint. It says
// nothing about whether there is an object to print; CanSendToPrinter answers that.
bool PRXActionHandler::CanPrintDirectly()
{
    const QString sName = ActivePrinter();
    return IsPipelinePrinter(sName) || OctoprintAPI::Instance()->HasPrinter(sName);
}

bool PRXActionHandler::HasPrinterSoftware()
{
    PrinterSoftwareInfo info;
    return FindPrinterSoftware(ActivePrinter(), info);
}

bool PRXActionHandler::CanSendToPrinter() const
{
    return m_pTool != nullptr && !m_pTool->GetShownPrintObjects().empty();
}

// Tries the routes in a fixed order: the system's pipeline, OctoPrint, the printer's own software,
// and last the offer to save a file. The first one that takes the job ends the method. Scaling and
// pending moves are dealt with before a route is chosen, since a pending transform is not yet in
// the objects' geometry.
void PRXActionHandler::onSendToPrinter()
{
    if (!CanSendToPrinter()) {
        ShowModalMessageBox(QStringLiteral("3D Print"), Tr("File does not contain any mesh to 3D Print"),
                            fc::ModalIconNone, Tr("Ok"));
        return;
    }
    if (IsLargerThanBuildVolume(*m_pTool)) {
        const int nAnswer =
            ShowModalChoiceBox(QStringLiteral("3D Print"),
                               Tr("This model is too large for the current print volume. Scale to fit?"),
                               {Tr("Scale To Fit"), Tr("Don't Scale"), Tr("Cancel")}, false, fc::ModalIconQuestion);
        // Only the first two buttons go on; Cancel, index 2, and other values end the hand-off
        // before anything is changed.
        if (nAnswer != 0 && nAnswer != 1) {
            return;
        }
        if (nAnswer == 0) {
            // ScaleToFit works on the selection, so the shown objects are selected first; they are
            // then scaled by one common factor and keep their proportions to each other. The
            // second vector is needed because the selection call takes pointers to the base type.
            const std::vector<std::shared_ptr<fc::MeshSO>> vShown = m_pTool->GetShownPrintObjects();
            std::vector<std::shared_ptr<fc::SceneObject>> vAll(vShown.begin(), vShown.end());
            m_pTool->SetSelectionFromScene(vAll);
            m_pTool->CommitPendingTransform();
            m_pTool->ScaleToFit();
        }
    }
    if (m_pTool->HasPendingTransform()) {
        m_pTool->CommitPendingTransform();
    }
    const QString sPrinter = ActivePrinter();
    // True from DirectPrint means the matter is settled, which includes the user stopping at a
    // question. Only false, a print that did not go through, falls on to the routes below.
    if (IsPipelinePrinter(sPrinter) && DirectPrint()) {
        return;
    }
    if (OctoprintAPI::Instance()->HasPrinter(sPrinter)) {
        SliceAndSend();
        return;
    }
    PrinterSoftwareInfo info;
    if (FindPrinterSoftware(sPrinter, info)) {
        SendToPrinterSoftware(info);
        return;
    }
    OfferSaveToFile();
}

void PRXActionHandler::OfferSaveToFile()
{
    const int nAnswer = ShowModalChoiceBox(
        QStringLiteral("Halvard Printwright"), Tr("<b>We could not locate necessary software to 3D Print on</b>"),
        {Tr("  Save to file  "), Tr(" Cancel ")}, false, fc::ModalIconWarning);
    if (nAnswer == 0) {
        onSave();
    }
}

// Expects a tool with at least one shown object, as onSendToPrinter has checked: all_of and
// none_of are true for an empty list. Returns true when it printed or stopped at a question, and
// false when the job could not be handed over.
bool PRXActionHandler::DirectPrint()
{
    const std::vector<std::shared_ptr<fc::MeshSO>> vObjects = m_pTool->GetShownPrintObjects();
    const size_t n = vObjects.size();
    const bool bAllRepaired = std::all_of(vObjects.begin(), vObjects.end(),
                                          [this](const auto& pObject) { return m_pTool->IsRepaired(pObject); });
    if (!bAllRepaired) {
        ShowModalChoiceBox(QStringLiteral("3D Print"),
                           n > 1 ? Tr("Try again ! Cannot send for 3D Print as one or more print models are not "
                                      "repaired. Supports will be lost on to be repaired models. Proceed to Repair?")
                                 : Tr("Try again ! Cannot send for 3D Print as print model is not repaired. Supports "
                                      "will be lost on to be repaired models. Proceed to Repair?"),
                           {Tr("Yes"), Tr("No")}, false, fc::ModalIconQuestion);
        return true;
    }
    // These are two different questions: with one supported and one unsupported object,
    // bNoneHasSupports is false and bSomeLacksSupports is true. The first goes to the printer
    // call, the second decides whether the user is asked.
    const bool bNoneHasSupports = std::none_of(vObjects.begin(), vObjects.end(),
                                               [this](const auto& pObject) { return m_pTool->HasSupports(pObject); });
    const bool bSomeLacksSupports = std::any_of(
        vObjects.begin(), vObjects.end(), [this](const auto& pObject) { return !m_pTool->HasSupports(pObject); });
    if (bSomeLacksSupports) {
        const int nAnswer =
            ShowModalChoiceBox(QStringLiteral("3D Print"),
                               n > 1 ? Tr("One or more models do not have Supports. Do you wish to add supports?")
                                     : Tr("The model does not have Supports. Do you wish to add supports?"),
                               {Tr("Yes"), Tr("No"), Tr("Cancel")}, false, fc::ModalIconQuestion);
        if (nAnswer != 1) {
            return true;
        }
    }
    const std::shared_ptr<fc::MeshSO> pCombined = m_pTool->BuildCombinedPrintObject();
    Bwx::APIAssembly assembly;
    ToAPIAssembly(std::vector<std::shared_ptr<fc::MeshSO>>{pCombined}, assembly, m_pTool->GetMillimetreScale());
    uint64_t nObjects = 0, nPlacements = 0, nVertices = 0, nTriangles = 0;
    double* pPlacements = nullptr;
    double* pVertices = nullptr;
    uint64_t* pCorners = nullptr;
    Bwx::PrinterParams params;
    // The chain stops at the first call that fails. The pointers start as null, and bHaveMesh
    // keeps them from being used unless the back end has answered all four calls.
    const bool bHaveMesh = Bwx::SetAssembly(assembly) == Bwx::API_OK &&
                           Bwx::InitializeGetMesh(nObjects, nPlacements, pPlacements) == Bwx::API_OK &&
                           Bwx::GetMesh(0, nVertices, pVertices, nTriangles, pCorners) == Bwx::API_OK &&
                           Bwx::GetActivePrinterParameters(params) == Bwx::API_OK;
    const QString sPrinter = ActivePrinter();
    bool bPrinted = false;
    if (bHaveMesh) {
        // A printer with its origin at the bed's corner needs no shift; otherwise the shift is
        // half the bed, so a bed of 200 by 160 gives 100 and 80.
        const double dOffsetX = params.origin_at_corner != 0 ? 0.0 : double(float(params.bed_size[0] / 2));
        const double dOffsetY = params.origin_at_corner != 0 ? 0.0 : double(float(params.bed_size[1] / 2));
        // Sent before the print is tried, so it counts attempts; a failure adds the second signal
        // further down.
        kelGA::CommandWithParamsSignal().Emit(
            "Fennic.PRX.Windows8.DirectPrint",
            kelGA::CMD_PARAMS{{"Vertices", kelGA::CommandValue(std::uint64_t(nVertices))},
                              {"Triangles", kelGA::CommandValue(std::uint64_t(nTriangles))},
                              {"Default Supports", kelGA::CommandValue(bNoneHasSupports)},
                              {"printer_name", kelGA::CommandValue(sPrinter.toStdString())}});
        bPrinted = Print3D(sPrinter.toUtf8().constData(), nObjects, nPlacements, pPlacements, nVertices, pVertices,
                           nTriangles, pCorners, dOffsetX, dOffsetY, bNoneHasSupports, bNoneHasSupports, false);
    }
    // The print objects are the back end's assembly again.
    m_pTool->SendAssemblyToBackEnd();
    if (!bPrinted) {
        kelGA::CommandSignal().Emit("Fennic.PRX.DirectPrint.Failed");
        return false;
    }
    ShowModalMessageBox(QStringLiteral("3D Print"),
                        n > 1 ? Tr("Models successfully sent to printer...")
                              : Tr("The model successfully sent to printer..."),
                        fc::ModalIconNone, Tr("Ok"));
    return true;
}

void PRXActionHandler::onSave()
{
    if (m_pTool == nullptr) {
        return;
    }
    // THING or OBJZF is offered next to STL only when software for the active printer is found and
    // names that extension.
    QString sFilter = QStringLiteral("STL (*.stl)");
    PrinterSoftwareInfo info;
    if (FindPrinterSoftware(ActivePrinter(), info)) {
        if (info.m_sExtension.compare(QLatin1String("thing"), Qt::CaseInsensitive) == 0) {
            sFilter += QStringLiteral(";;THING (*.thing)");
        } else if (info.m_sExtension.compare(QLatin1String("objzf"), Qt::CaseInsensitive) == 0) {
            sFilter += QStringLiteral(";;OBJZF (*.objzf)");
        }
    }
    // With STL alone the caption names it, as in Export Mesh as STL (*.stl); with a second format
    // the choice is left to the filter list.
    const QString sCaption = sFilter.contains(QLatin1String(";;")) ? Tr("Export Mesh")
                                                                    : Tr("Export Mesh") + Tr(" as ") + sFilter;
    // Passed in as the filter to start with and read again after the dialog: bStl depends on what
    // it holds then.
    QString sPicked = QStringLiteral("STL (*.stl)");
    const QString sPath = fc::ChooseSaveFileName(m_pParentWidget, sCaption, StartFolder(), sFilter, sPicked);
    if (sPath.isEmpty() || !IsValidFileName(sPath)) {
        return;
    }
    const bool bStl = sPicked.contains(QLatin1String("stl"), Qt::CaseInsensitive);
    if (!m_pTool->ExportPrintObjects(sPath.toStdString(), IsActivePrinterExtrusion(), bStl)) {
        ShowModalMessageBox(Tr("Cannot Export"), Tr("Exporting to a file failed..."), fc::ModalIconCritical,
                            Tr("Ok"));
    }
}

}  // namespace prx
