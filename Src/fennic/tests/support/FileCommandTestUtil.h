#pragma once
// Support of the file command tests: a host window stand-in over its own
// tools context, scripted answers for the boxes and file dialogs, and small
// mesh files written on the fly.

#include <QApplication>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "qtui/files/FileCommandHost.h"
#include "sys/FileDialogs.h"
#include "sys/ModalBoxes.h"
#include "sys/OptionsDialog.h"

namespace xgm {
class VFTriangleMesh;
}

namespace fc {
namespace test {

// The program's one application object (offscreen platform, see CMakeLists).
QApplication* FileTestApplication();

class FakeFileHost : public FileCommandHost
{
public:
    FakeFileHost();

    std::shared_ptr<MeshToolsContext> GetFileToolsContext() override { return pContext; }
    bool IsPrintContextCurrent() const override { return bPrintContext; }
    QString GetApplicationTitle() const override { return QStringLiteral("Halvard Fennic"); }
    void SetTitle(const QString& sNewTitle) override { sTitle = sNewTitle; }
    void BeginModalOperation() override;
    void EndModalOperation() override { --nModalDepth; }
    void ShowObjectBrowser() override { ++nObjectBrowserShown; }

    std::shared_ptr<MeshToolsContext> pContext;
    bool bPrintContext = false;
    QString sTitle;
    int nModalDepth = 0;
    int nModalOperations = 0;
    int nObjectBrowserShown = 0;
};

// Answers every box from a queue (index; -1 closes it) and records what it
// was asked. An empty queue answers -1.
class ScriptedBoxes : public IModalBoxPresenter, public IOptionsDialogPresenter
{
public:
    ScriptedBoxes();
    ~ScriptedBoxes() override;
    int Run(const ModalBoxRequest& request) override;
    int Run(OptionsDialogRequest& request, bool& bRemember) override;

    struct Asked
    {
        QString sHeading;
        QString sText;
        QStringList vCaptions;
        std::vector<bool> vChecks;
    };
    std::vector<Asked> vAsked;
    std::deque<int> qAnswers;
    // Options dialogs: the check box states and remember box to leave.
    std::deque<std::vector<bool>> qChecks;
    bool bRemember = false;

private:
    IModalBoxPresenter* m_pPreviousBoxes;
    IOptionsDialogPresenter* m_pPreviousOptions;
};

// Answers file dialogs with queued paths (empty: cancelled) and records the
// titles and start folders; runs a hook before answering.
class ScriptedFileDialogs : public IFileDialogPresenter
{
public:
    ScriptedFileDialogs();
    ~ScriptedFileDialogs() override;
    QString GetOpenFileName(QWidget*, const QString& sTitle, const QString& sFolder, const QString& sFilter) override;
    QString GetSaveFileName(QWidget*, const QString& sTitle, const QString& sFolder, const QString& sFilter) override;

    std::deque<QString> qPaths;
    QStringList vTitles;
    QStringList vFolders;
    QStringList vFilters;
    std::function<void()> onAsked;

private:
    QString Next(const QString& sTitle, const QString& sFilter);
    IFileDialogPresenter* m_pPrevious;
};

// An ASCII STL of the axis-aligned box [vMin, vMax] (12 facets).
void WriteBoxSTL(const QString& sPath, const float vMin[3], const float vMax[3]);
// A binary STL of every triangle of the mesh, as CAD programs and scanners
// write them (each facet its own three corners, the facet normal written).
void WriteMeshSTL(const QString& sPath, const xgm::VFTriangleMesh& mesh);
// An ASCII STL of several such boxes in one solid, 12 facets each (the boxes
// as min and max corners: x, y, z, x, y, z).
void WriteBoxesSTL(const QString& sPath, const std::vector<std::array<float, 6>>& vBoxes);
// A binary STL of n facets of a fan around the origin.
std::string BinarySTLBytes(unsigned nFacets);
// A fresh folder under the program's temporary root.
QString NewTestFolder();

}  // namespace test
}  // namespace fc
