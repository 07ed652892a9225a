// Grabbing the 3D view's frame buffer: a graphics view with a GL viewport
// whose scene clears the background blue and one marker rectangle red, read
// back through the grab manager in all three forms.

#include "qtui/view/fcFrameBufferManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGLWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWindow>

#include <GL/gl.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "FullDisk.h"
#include "GLTestSupport.h"
#include "image/Image.h"
#include "sys/fcLog.h"

namespace fc {
namespace test {
namespace {

constexpr int ViewWidth = 800;
constexpr int ViewHeight = 600;

// The marker in OpenGL's bottom-left pixels: columns 10..109, rows 21..70,
// which is the Qt rectangle (10, 529, 100 x 50) of a 600-pixel-high view.
constexpr int MarkerX = 10;
constexpr int MarkerY = 21;
constexpr int MarkerWidth = 100;
constexpr int MarkerHeight = 50;

const QRgb Blue = qRgb(0, 0, 255);
const QRgb Red = qRgb(255, 0, 0);
const QRgb Green = qRgb(0, 255, 0);

class MarkerScene : public QGraphicsScene
{
public:
    QRgb m_Marker = Red;

protected:
    void drawBackground(QPainter* pPainter, const QRectF&) override
    {
        pPainter->beginNativePainting();
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(MarkerX, MarkerY, MarkerWidth, MarkerHeight);
        glClearColor(qRed(m_Marker) / 255.0f, qGreen(m_Marker) / 255.0f, qBlue(m_Marker) / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        pPainter->endNativePainting();
    }
};

Wm4::AxisAlignedBox2f Region(float fXMin, float fYMin, float fXMax, float fYMax)
{
    return Wm4::AxisAlignedBox2f(fXMin, fXMax, fYMin, fYMax);
}

Wm4::AxisAlignedBox2f WholeView()
{
    return Region(0.0f, 0.0f, 0.0f, 0.0f);
}

// A pixel's colour without alpha, so that grabs with and without alpha compare.
QRgb At(const QImage& picture, int x, int y)
{
    return picture.pixel(x, y) | 0xff000000u;
}

// True when every pixel of the picture is the colour.
::testing::AssertionResult AllOf(const QImage& picture, QRgb color)
{
    if (picture.isNull()) {
        return ::testing::AssertionFailure() << "null picture";
    }
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (At(picture, x, y) != color) {
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                                     << At(picture, x, y);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// The marker's edges inside a picture whose top-left marker pixel is at
// (x0, y0): the marker's four corners are red, the pixels just outside blue.
void ExpectMarkerAt(const QImage& picture, int x0, int y0)
{
    const int x1 = x0 + MarkerWidth - 1;
    const int y1 = y0 + MarkerHeight - 1;
    EXPECT_EQ(Red, At(picture, x0, y0));
    EXPECT_EQ(Red, At(picture, x1, y1));
    EXPECT_EQ(Red, At(picture, x0, y1));
    EXPECT_EQ(Red, At(picture, x1, y0));
    EXPECT_EQ(Blue, At(picture, x0 - 1, y0));
    EXPECT_EQ(Blue, At(picture, x0, y0 - 1));
    EXPECT_EQ(Blue, At(picture, x1 + 1, y1));
    EXPECT_EQ(Blue, At(picture, x1, y1 + 1));
}

class FrameBufferGrabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* pDisplay = std::getenv("DISPLAY");
        if (pDisplay == nullptr || *pDisplay == '\0') {
            GTEST_SKIP() << "no X display";
        }
        GLApplication();
        m_pScene = std::make_unique<MarkerScene>();
        m_pView = std::make_unique<QGraphicsView>();
        m_pView->setFrameStyle(0);
        m_pView->setViewport(new QGLWidget());
        m_pView->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
        m_pView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_pView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_pView->setScene(m_pScene.get());
        m_pScene->setSceneRect(0, 0, ViewWidth, ViewHeight);
        m_pView->resize(ViewWidth, ViewHeight);
        m_pView->show();
        ASSERT_TRUE(WaitUntilExposed());
        ASSERT_EQ(QSize(ViewWidth, ViewHeight), m_pView->viewport()->size());
        m_pView->viewport()->repaint();
        m_pManager = std::make_shared<FCAppFrameBufferManager>();
        m_pManager->SetScene(m_pScene.get());
    }

    bool WaitUntilExposed()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            QApplication::processEvents();
            QWindow* pWindow = m_pView->window()->windowHandle();
            if (pWindow != nullptr && pWindow->isExposed() && m_pView->viewport()->size() == QSize(ViewWidth, ViewHeight)) {
                return true;
            }
        }
        return false;
    }

    // Made once the application exists; the view goes first.
    std::unique_ptr<MarkerScene> m_pScene;
    std::unique_ptr<QGraphicsView> m_pView;
    std::shared_ptr<FCAppFrameBufferManager> m_pManager;
};

TEST_F(FrameBufferGrabTest, AnEmptyRegionGrabsTheWholeView)
{
    for (bool bAlpha : {false, true}) {
        SCOPED_TRACE(bAlpha);
        const QImage picture = m_pManager->GrabQImage(WholeView(), bAlpha);
        ASSERT_EQ(QSize(ViewWidth, ViewHeight), picture.size());
        ExpectMarkerAt(picture, MarkerX, ViewHeight - MarkerY - MarkerHeight);
    }
}

// (10, 20)-(110, 70) counted from the bottom of a 600-pixel view is the Qt
// rectangle (10, 529, 100 x 50): exactly the marker.
TEST_F(FrameBufferGrabTest, ABottomLeftRegionBecomesTheTopLeftRectangle)
{
    const QImage picture = m_pManager->GrabQImage(Region(10.0f, 20.0f, 110.0f, 70.0f), false);
    EXPECT_EQ(QSize(100, 50), picture.size());
    EXPECT_TRUE(AllOf(picture, Red));

    // Each value is cut towards zero on its own: x 10, width 99.
    const QImage narrower = m_pManager->GrabQImage(Region(10.9f, 20.0f, 110.0f, 70.0f), false);
    EXPECT_EQ(QSize(99, 50), narrower.size());
    EXPECT_TRUE(AllOf(narrower, Red));
    // y is 599 - 70.5 = 528.5, cut to 528: one row above the marker.
    const QImage higher = m_pManager->GrabQImage(Region(10.0f, 20.0f, 110.0f, 70.5f), false);
    EXPECT_EQ(QSize(100, 50), higher.size());
    EXPECT_TRUE(AllOf(higher.copy(0, 0, 100, 1), Blue));
    EXPECT_TRUE(AllOf(higher.copy(0, 1, 100, 49), Red));
}

TEST_F(FrameBufferGrabTest, ARegionIsClippedToTheView)
{
    // (-50, 549, 100 x 100) in Qt's rectangle, of which columns 0..49 and
    // rows 549..599 lie in the view.
    const QImage picture = m_pManager->GrabQImage(Region(-50.0f, -50.0f, 50.0f, 50.0f), false);
    EXPECT_EQ(QSize(50, 51), picture.size());
}

// The file holds the region grown by 20 pixels on every side.
TEST_F(FrameBufferGrabTest, AFileGrabIsFortyPixelsLarger)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString sFile = folder.filePath("grab.png");
    ASSERT_TRUE(m_pManager->GrabToFile(sFile, Region(10.0f, 20.0f, 110.0f, 70.0f), 0, false));
    QImage written;
    ASSERT_TRUE(written.load(sFile, "PNG"));
    EXPECT_EQ(QSize(140, 90), written.size());
    ExpectMarkerAt(written, 20, 20);
}

// The file grab repaints the view first, so it shows what the scene would
// draw now, where the other grabs read the frame already on screen.
TEST_F(FrameBufferGrabTest, AFileGrabShowsAFreshFrame)
{
    m_pScene->m_Marker = Green;
    EXPECT_TRUE(AllOf(m_pManager->GrabQImage(Region(10.0f, 20.0f, 110.0f, 70.0f), false), Red));
    QTemporaryDir folder;
    const QString sFile = folder.filePath("fresh.png");
    ASSERT_TRUE(m_pManager->GrabToFile(sFile, Region(30.0f, 40.0f, 90.0f, 60.0f), 0, false));
    QImage written;
    ASSERT_TRUE(written.load(sFile, "PNG"));
    EXPECT_TRUE(AllOf(written.copy(20, 20, 60, 20), Green));
}

// Images are scaled down to the maximum size along their larger side and
// never enlarged.
struct ShrinkCase
{
    float fWidth, fHeight;
    int nMaxSize;
    int nWidth, nHeight;
};

class FrameBufferShrinkTest : public FrameBufferGrabTest, public ::testing::WithParamInterface<ShrinkCase>
{
};

TEST_P(FrameBufferShrinkTest, TheLargerSideFitsTheMaximumSize)
{
    const ShrinkCase& c = GetParam();
    const Wm4::AxisAlignedBox2f region = Region(0.0f, 0.0f, c.fWidth, c.fHeight);
    const std::shared_ptr<xgm::Image> pImage = m_pManager->GrabImage(region, c.nMaxSize, true);
    ASSERT_NE(nullptr, pImage);
    EXPECT_EQ(4u, pImage->Channels());
    EXPECT_EQ(static_cast<uint32_t>(c.nWidth), pImage->Width());
    EXPECT_EQ(static_cast<uint32_t>(c.nHeight), pImage->Height());

    QTemporaryDir folder;
    const QString sFile = folder.filePath("shrunk.png");
    ASSERT_TRUE(m_pManager->GrabToFile(sFile, Region(20.0f, 20.0f, c.fWidth - 20.0f, c.fHeight - 20.0f), c.nMaxSize,
                                       false));
    EXPECT_EQ(QSize(c.nWidth, c.nHeight), QImage(sFile, "PNG").size());
}

INSTANTIATE_TEST_SUITE_P(Sizes, FrameBufferShrinkTest,
                         ::testing::Values(ShrinkCase{800, 400, 200, 200, 100}, ShrinkCase{800, 400, 1000, 800, 400},
                                           ShrinkCase{800, 400, 0, 800, 400}, ShrinkCase{800, 400, 800, 800, 400},
                                           ShrinkCase{400, 400, 100, 100, 100}, ShrinkCase{100, 300, 150, 50, 150}));

// The image holds red, green, blue, alpha per pixel with Qt's top row first.
TEST_F(FrameBufferGrabTest, AnImageHasRGBAPixelsTopRowFirst)
{
    const std::shared_ptr<xgm::Image> pImage = m_pManager->GrabImage(WholeView(), 0, true);
    ASSERT_EQ(static_cast<uint32_t>(ViewWidth), pImage->Width());
    ASSERT_EQ(static_cast<uint32_t>(ViewHeight), pImage->Height());
    const unsigned char* pMarker = pImage->GetPixel(MarkerX, ViewHeight - MarkerY - MarkerHeight);
    EXPECT_EQ(255, pMarker[0]);
    EXPECT_EQ(0, pMarker[1]);
    EXPECT_EQ(0, pMarker[2]);
    EXPECT_EQ(255, pMarker[3]);
    const unsigned char* pAbove = pImage->GetPixel(MarkerX, ViewHeight - MarkerY - MarkerHeight - 1);
    EXPECT_EQ(0, pAbove[0]);
    EXPECT_EQ(255, pAbove[2]);
}

// A file that cannot be written is reported as a failure with a log line
// naming it.
TEST_F(FrameBufferGrabTest, AFileThatCannotBeWrittenIsReported)
{
    QTemporaryDir folder;
    const QString sMissingFolder = folder.filePath("missing/grab.png");
    const QString sFolderItself = folder.path();
    for (const QString& sFile : {sMissingFolder, sFolderItself}) {
        SCOPED_TRACE(sFile.toStdString());
        EXPECT_FALSE(m_pManager->GrabToFile(sFile, WholeView(), 0, false));
        std::string sHistory;
        fcLog::GetHistory(sHistory);
        EXPECT_NE(std::string::npos, sHistory.find("[FCAppFrameBufferManager::GrabToFile] " + sFile.toStdString() +
                                                   " was not written"));
    }
    EXPECT_TRUE(QDir(sFolderItself).exists());
}

// A grab written again on a full disk fails, is reported, and leaves the
// earlier file byte for byte, nothing beside it.
TEST_F(FrameBufferGrabTest, AFullDiskKeepsTheEarlierGrab)
{
    QTemporaryDir folder;
    testsupport::FullDisk disk(folder.filePath(QStringLiteral("disk")).toStdString());
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why();
    }
    const QString sDisk = QString::fromStdString(disk.Folder());
    const QString sFile = sDisk + QStringLiteral("/grab.png");
    ASSERT_TRUE(m_pManager->GrabToFile(sFile, Region(10.0f, 20.0f, 30.0f, 40.0f), 0, false));
    QFile earlier(sFile);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    const QByteArray before = earlier.readAll();
    earlier.close();
    ASSERT_TRUE(disk.Fill(0));
    EXPECT_FALSE(m_pManager->GrabToFile(sFile, WholeView(), 0, false));
    std::string sHistory;
    fcLog::GetHistory(sHistory);
    EXPECT_NE(std::string::npos, sHistory.find("[FCAppFrameBufferManager::GrabToFile] " + sFile.toStdString() +
                                               " was not written"));
    QFile after(sFile);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    EXPECT_EQ(QDir(sDisk).entryList(QDir::Files | QDir::Hidden).size(), 2) << "the file and the filler";
}

TEST(FrameBufferGrabWithoutViewTest, NothingIsGrabbedWithoutAScene)
{
    FCAppFrameBufferManager manager;
    EXPECT_TRUE(manager.GrabQImage(WholeView(), false).isNull());
    const std::shared_ptr<xgm::Image> pImage = manager.GrabImage(WholeView(), 0, false);
    ASSERT_NE(nullptr, pImage);
    EXPECT_EQ(0u, pImage->Width());
    QTemporaryDir folder;
    const QString sFile = folder.filePath("none.png");
    EXPECT_FALSE(manager.GrabToFile(sFile, WholeView(), 0, false));
    EXPECT_FALSE(QFile::exists(sFile));
}

}  // namespace
}  // namespace test
}  // namespace fc
