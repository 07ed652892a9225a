#pragma once
// Small helpers of the asset-library tests: a part over a unit quad, a fresh
// folder per test, a small striped picture, the names and rows of the folder
// libraries, loading their queue on the test's thread, running the UI-thread
// queue until a condition holds, and a recording stand-in for the modal boxes.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <string>
#include <vector>

#include "FennicTestUtil.h"
#include "Parts/MeshPart.h"
#include "mesh/core/VFTriangleMesh.h"
#include "sys/MainThreadQueue.h"
#include "sys/ModalBoxes.h"

namespace fc {
namespace test {

// Four vertices (0..3) in the XZ plane, two triangles, the open loop 0 1 2 3.
inline xgm::MeshPart MakeQuadPart()
{
    xgm::MeshPart part;
    xgm::VFTriangleMesh& mesh = part.Mesh();
    mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    mesh.AppendVertex(Wm4::Vector3f(2, 0, 0));
    mesh.AppendVertex(Wm4::Vector3f(2, 0, 4));
    mesh.AppendVertex(Wm4::Vector3f(0, 0, 4));
    mesh.AppendTriangle(0, 2, 1);
    mesh.AppendTriangle(0, 3, 2);
    return part;
}

// A new empty folder below the test program's temporary root.
inline QString FreshFolder(const QString& sName)
{
    static int s_nCount = 0;
    const QString sPath = TemporaryRoot() + QStringLiteral("/lib%1_").arg(++s_nCount) + sName;
    QDir(sPath).removeRecursively();
    QDir().mkpath(sPath);
    return sPath;
}

// A 4 x 4 picture: red top row, blue bottom row, green between.
inline void WritePicture(const QString& sPath)
{
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 255, 0, 255));
    for (int x = 0; x < 4; ++x) {
        picture.setPixel(x, 0, qRgba(255, 0, 0, 255));
        picture.setPixel(x, 3, qRgba(0, 0, 255, 255));
    }
    ASSERT_TRUE(picture.save(sPath));
}

// The entry names of a folder library in its order; Get is its accessor from
// handle to entry.
template <auto Get, class Library>
QStringList LibraryNames(const Library& library)
{
    QStringList vNames;
    for (const auto& hEntry : library.GetHandles()) {
        vNames.append((library.*Get)(hEntry)->GetName());
    }
    return vNames;
}

// The names and rows a folder library announces through ItemAdded.
template <class Library, auto Get>
struct AddedRows
{
    explicit AddedRows(Library& library)
    {
        library.ItemAdded.connect([this, &library](auto hEntry, int nRow) {
            vNames.append((library.*Get)(hEntry)->GetName());
            vRows.push_back(nRow);
        });
    }
    QStringList vNames;
    std::vector<int> vRows;
};

// Initialises the folder library on the folder and loads its queue on this
// thread, after stopping the library's own loader.
template <class Library>
void InitializeAndLoad(Library& library, const QString& sFolder)
{
    ASSERT_TRUE(library.Initialize(sFolder));
    library.GetLoader().Stop();
    while (library.GetLoader().LoadNext()) {
    }
    library.MergeLoaded();
}

// Runs the UI-thread queue and Qt's events until done() holds or 20 s pass.
inline bool PumpUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 20000) {
            return false;
        }
        MainThreadQueue::GetInstance()->ExecutePending(0);
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    MainThreadQueue::GetInstance()->ExecutePending(0);
    return true;
}

// Records the boxes instead of showing them.
class RecordingBoxes : public IModalBoxPresenter
{
public:
    RecordingBoxes() : m_pPrevious(SetModalBoxPresenter(this)) {}
    ~RecordingBoxes() override { SetModalBoxPresenter(m_pPrevious); }
    int Run(const ModalBoxRequest& request) override
    {
        vBoxes.push_back(request);
        return 0;
    }
    std::vector<ModalBoxRequest> vBoxes;

private:
    IModalBoxPresenter* m_pPrevious;
};

}  // namespace test
}  // namespace fc
