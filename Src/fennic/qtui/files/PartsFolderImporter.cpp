/*
 * Looks for ".prt" files in a folder and its immediate sub-folders, derives a mesh path from each
 * name and hands the meshes that exist to the current part library. The command lets the user pick
 * the folder and turns the import's result into a message: negative, zero or positive. The search
 * itself needs no library. The import reaches one through a process-wide services pointer, which
 * falls back to a default that has none.
 */
#include "qtui/files/PartsFolderImporter.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "qtui/files/FileCommandHost.h"
#include "sys/AbstractUI.h"
#include "sys/FileDialogs.h"
#include "sys/ModalBoxes.h"

namespace fc {

namespace {

// Stands in for the part libraries until they exist: nothing is imported.
class NoPartLibraries : public PartLibraryServices
{
public:
    std::shared_ptr<IPartLibrary> GetCurrentPartLibrary() override { return nullptr; }
};

// Answers a reference to the pointer itself, so that Install can assign through it. The services
// are not owned and must stay alive while installed.
PartLibraryServices*& InstalledServices()
{
    static PartLibraryServices* s_pServices = nullptr;
    return s_pServices;
}

// Appends the ".prt" files directly in the folder.
void AddPartFiles(const QString& sFolder, std::vector<std::pair<QString, QString>>& vCandidates)
{
    QStringList vNames;
    xgm::AbstractUI::ListFolderContents(sFolder, vNames, QStringLiteral(".prt"), false);
    for (const QString& sName : vNames) {
        // This test is case-sensitive, so "a.obj.PRT" is not taken.
        if (sName.endsWith(QLatin1String(".prt"))) {
            vCandidates.emplace_back(sFolder, sName);
        }
    }
}

}  // namespace

PartLibraryServices& PartLibraryServices::Get()
{
    static NoPartLibraries s_Default;
    return InstalledServices() != nullptr ? *InstalledServices() : s_Default;
}

PartLibraryServices* PartLibraryServices::Install(PartLibraryServices* pServices)
{
    PartLibraryServices* pPrevious = InstalledServices();
    InstalledServices() = pServices;
    return pPrevious;
}

PartsFolderImporter::PartsFolderImporter(FileCommandHost& host) : m_Host(host) {}

std::vector<std::pair<QString, QString>> PartsFolderImporter::FindPartFiles(const QString& sFolder)
{
    std::vector<std::pair<QString, QString>> vCandidates;
    AddPartFiles(sFolder, vCandidates);
    QStringList vSubfolders;
    xgm::AbstractUI::ListFolderContents(sFolder, vSubfolders, QString(), true);
    // A positive comparison puts the greater name first: "b", "A", "C" become "C", "b", "A".
    std::sort(vSubfolders.begin(), vSubfolders.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) > 0;
    });
    for (const QString& sSubfolder : vSubfolders) {
        AddPartFiles(sFolder + QLatin1Char('/') + sSubfolder, vCandidates);
    }
    return vCandidates;
}

int PartsFolderImporter::ImportPartsFolder(const QString& sFolder)
{
    const std::vector<std::pair<QString, QString>> vCandidates = FindPartFiles(sFolder);
    // -1 keeps "no candidates at all" apart from 0, "candidates but nothing imported"; the command
    // shows a different box for each.
    if (vCandidates.empty()) {
        return -1;
    }
    int nImported = 0;
    for (const auto& [sPartFolder, sPartFile] : vCandidates) {
        // "name.obj.prt" belongs to "name.obj".
        const QString sMeshPath = sPartFolder + QLatin1Char('/') + QFileInfo(sPartFile).completeBaseName();
        // Settings without their mesh are skipped but were still candidates, so a folder holding
        // only such files gives 0, not -1.
        if (!QFileInfo(sMeshPath).isFile()) {
            continue;
        }
        // Null for every part under the default services, which makes the result 0.
        const std::shared_ptr<IPartLibrary> pLibrary = PartLibraryServices::Get().GetCurrentPartLibrary();
        if (pLibrary == nullptr) {
            continue;
        }
        pLibrary->ImportPart(sMeshPath);
        // Must follow its own ImportPart directly, because the answer covers the last import only.
        if (pLibrary->IsValidPart()) {
            ++nImported;
        }
    }
    return nImported;
}

void PartsFolderImporter::ImportPartsFolderCommand()
{
    const QString sFolder = ChooseFolder(m_Host.GetDialogParent(), QObject::tr("Select Parts Folder"));
    if (sFolder.isEmpty()) {
        return;
    }
    // Comes after the cancel check, so a cancelled dialog leaves the asset ID as it was.
    m_Host.SetCurrentAssetID(QString());
    const int nImported = ImportPartsFolder(sFolder);
    if (nImported < 0) {
        ShowModalMessageBox(QObject::tr("No Parts!"), QObject::tr("This folder does not contain any Fennic parts."),
                            ModalIconWarning, QObject::tr("Ok"));
    } else if (nImported == 0) {
        ShowModalMessageBox(QObject::tr("No Valid Parts!"),
                            QObject::tr("This folder appears to contain some parts, but none could be successfully "
                                        "imported."),
                            ModalIconWarning, QObject::tr("Ok"));
    }
}

}  // namespace fc
