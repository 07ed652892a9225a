// The OpenGL manager against a real Mesa context of a QGLWidget: deferred and
// immediate freezes, the context released and restored around them, GL names
// deleted at the end of the next frame, and freezes asked for from a second
// thread while frames run. Needs a display (ctest runs under xvfb-run).

#define GL_GLEXT_PROTOTYPES
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <QApplication>
#include <QGLContext>
#include <QGLWidget>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "GLTestSupport.h"
#include "core/OpenGLManager.h"
#include "platform/DebugOutput.h"

namespace {

// Qt's warnings (a context made current on a wrong thread is one).
std::mutex s_WarningsMutex;
// Appended to under the mutex. SetUp clears it and TearDown reads it without the lock, at times
// when no second thread of a test is running.
std::string s_sWarnings;

// Qt calls the handler on whichever thread sends the message, hence the lock. Warnings and
// anything graver are kept, one to a line; debug and info messages are dropped.
void CollectWarnings(QtMsgType eType, const QMessageLogContext&, const QString& sMessage)
{
    if (eType != QtDebugMsg && eType != QtInfoMsg) {
        std::lock_guard<std::mutex> lock(s_WarningsMutex);
        s_sWarnings += sMessage.toStdString() + "\n";
    }
}

// All tests share the one manager, so each must end outside the render loop and thawed; SetUp
// asserts this before the next test begins. Any warning collected in between fails the test in
// TearDown.
class OpenGLManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip comes before the widget is made. TearDown still runs after it and knows this
        // case by the null m_pWidget.
        const char* pDisplay = std::getenv("DISPLAY");
        if (pDisplay == nullptr || *pDisplay == '\0') {
            GTEST_SKIP() << "no X display";
        }
        // The application object has to exist before any widget is constructed.
        fc::test::GLApplication();
        m_pWidget = std::make_unique<QGLWidget>();
        m_pWidget->resize(32, 32);
        m_pWidget->show();
        QCoreApplication::processEvents();
        m_pWidget->makeCurrent();
        ASSERT_TRUE(m_pWidget->isValid());
        ASSERT_EQ(QGLContext::currentContext(), m_pWidget->context());
        // Installed after the widget is shown and current, so messages from setting up the window
        // do not count against the test.
        m_pPreviousHandler = qInstallMessageHandler(&CollectWarnings);
        s_sWarnings.clear();
        ASSERT_FALSE(Manager().IsRenderLoopFrozen());
        ASSERT_FALSE(Manager().IsInRenderLoop());
    }

    void TearDown() override
    {
        if (m_pWidget == nullptr) {
            return;
        }
        // The former handler is back before the text is compared and the widget destroyed, so
        // messages from the destruction are not collected. If SetUp failed before saving a
        // handler, the null pointer brings back Qt's default one.
        qInstallMessageHandler(m_pPreviousHandler);
        EXPECT_EQ(s_sWarnings, "");
        m_pWidget.reset();
    }

    static OpenGLManager& Manager() { return *OpenGLManager::Get(); }

    bool ContextIsCurrent() const { return QGLContext::currentContext() == m_pWidget->context(); }

    // One frame as the render loop runs it, with something to do inside.
    template <class Inside>
    void Frame(const Inside& inside)
    {
        // The order matters: EndRenderLoop carries out the queued deletions while the context is
        // still current, and only then does the last call apply a freeze asked for during the
        // frame, which releases the context.
        Manager().BeginRenderLoop();
        inside();
        Manager().EndRenderLoop();
        Manager().HandleDeferredFreezeRenderLoopRequests();
    }
    void Frame()
    {
        Frame([] {});
    }

    // An empty compiled list is enough for glIsList to answer true. A context must be current, as
    // for the two helpers below.
    static GLuint NewDisplayList()
    {
        const GLuint nList = glGenLists(1);
        glNewList(nList, GL_COMPILE);
        glEndList();
        return nList;
    }

    static GLuint NewTexture()
    {
        GLuint nTexture = 0;
        glGenTextures(1, &nTexture);
        // glGenTextures only reserves a name; the first bind creates the object. Without it
        // glIsTexture would be false from the start and a check for deletion would prove nothing.
        // The same holds for buffers.
        glBindTexture(GL_TEXTURE_2D, nTexture);
        glBindTexture(GL_TEXTURE_2D, 0);
        return nTexture;
    }

    static GLuint NewBuffer()
    {
        GLuint nBuffer = 0;
        glGenBuffers(1, &nBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, nBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return nBuffer;
    }

    std::unique_ptr<QGLWidget> m_pWidget;
    QtMessageHandler m_pPreviousHandler = nullptr;
};

}  // namespace

TEST_F(OpenGLManagerTest, AFreezeAskedForDuringAFrameAppliesAfterIt)
{
    Frame([&] {
        Manager().RequestFreezeRenderLoop();
        EXPECT_FALSE(Manager().IsRenderLoopFrozen());
        EXPECT_TRUE(ContextIsCurrent());  // the frame goes on drawing
    });
    EXPECT_TRUE(Manager().IsRenderLoopFrozen());
    EXPECT_EQ(QGLContext::currentContext(), nullptr);

    // Freeze and unfreeze both happen on this thread, so the saved context is made current again
    // without a call to makeCurrent.
    Manager().UnfreezeRenderLoop();
    EXPECT_FALSE(Manager().IsRenderLoopFrozen());
    EXPECT_TRUE(ContextIsCurrent());
}

TEST_F(OpenGLManagerTest, AFreezeAndItsReleaseWithinOneFrameCancelOut)
{
    Frame([&] {
        Manager().RequestFreezeRenderLoop();
        Manager().UnfreezeRenderLoop();
    });
    EXPECT_FALSE(Manager().IsRenderLoopFrozen());
    EXPECT_TRUE(ContextIsCurrent());
}

TEST_F(OpenGLManagerTest, SeveralRequestsOfOneFrameAreOneFreeze)
{
    // Requests are not counted: the three become one freeze when the frame hands them on, and a
    // single unfreeze ends it.
    Frame([&] {
        for (int i = 0; i < 3; ++i) {
            Manager().RequestFreezeRenderLoop();
        }
    });
    EXPECT_TRUE(Manager().IsRenderLoopFrozen());
    Manager().UnfreezeRenderLoop();
    EXPECT_FALSE(Manager().IsRenderLoopFrozen());
    EXPECT_TRUE(ContextIsCurrent());
}

TEST_F(OpenGLManagerTest, AFreezeOutsideTheLoopReleasesTheContextAtOnce)
{
    Manager().RequestFreezeRenderLoop();
    EXPECT_TRUE(Manager().IsRenderLoopFrozen());
    EXPECT_EQ(QGLContext::currentContext(), nullptr);
    {
        // Freezes do not nest: a second request is reported.
        xgm::DebugOutputCapture debug;
        Manager().RequestFreezeRenderLoop();
        EXPECT_NE(debug.Text().find("lgASSERT FAILED"), std::string::npos);
        EXPECT_NE(debug.Text().find("m_bFreezeRenderLoop == false"), std::string::npos);
    }
    Manager().UnfreezeRenderLoop();
    EXPECT_FALSE(Manager().IsRenderLoopFrozen());
    {
        // The second request saved no context: that unfreeze has none to restore.
        xgm::DebugOutputCapture debug;
        // Nothing was restored above, so the context is made current by hand. The next request
        // then has one to save, its unfreeze reports restoring it, and the last check holds
        // without another makeCurrent.
        m_pWidget->makeCurrent();
        Manager().RequestFreezeRenderLoop();
        Manager().UnfreezeRenderLoop();
        EXPECT_NE(debug.Text().find("restored context"), std::string::npos);
    }
    EXPECT_TRUE(ContextIsCurrent());
}

TEST_F(OpenGLManagerTest, NamesReleasedOutsideTheLoopAreDeletedAtTheEndOfTheNextFrame)
{
    const GLuint nList = NewDisplayList();
    const GLuint nBuffer = NewBuffer();
    const GLuint nTexture = NewTexture();
    ASSERT_TRUE(glIsList(nList));
    ASSERT_TRUE(glIsBuffer(nBuffer));
    ASSERT_TRUE(glIsTexture(nTexture));

    // Outside a frame these calls only queue the names, even though the context is current here;
    // the objects must survive until EndRenderLoop.
    Manager().DeleteDisplayList(nList);
    Manager().DeleteBuffer(nBuffer);
    Manager().DeleteTexture(nTexture);
    EXPECT_TRUE(glIsList(nList));
    EXPECT_TRUE(glIsBuffer(nBuffer));
    EXPECT_TRUE(glIsTexture(nTexture));

    // The steps of Frame are written out to allow a look at the names both before and after
    // EndRenderLoop.
    Manager().BeginRenderLoop();
    EXPECT_TRUE(glIsList(nList));  // still there while the frame draws
    EXPECT_TRUE(glIsTexture(nTexture));
    EXPECT_FALSE(Manager().EndRenderLoop());
    EXPECT_FALSE(glIsList(nList));
    EXPECT_FALSE(glIsBuffer(nBuffer));
    EXPECT_FALSE(glIsTexture(nTexture));
}

TEST_F(OpenGLManagerTest, NamesReleasedInsideTheLoopAreDeletedAtOnce)
{
    const GLuint nList = NewDisplayList();
    const GLuint nBuffer = NewBuffer();
    const GLuint nTexture = NewTexture();
    Frame([&] {
        Manager().DeleteDisplayList(nList);
        Manager().DeleteBuffer(nBuffer);
        Manager().DeleteTexture(nTexture);
        // Checked before the frame ends, so a deletion that was merely queued would fail here.
        EXPECT_FALSE(glIsList(nList));
        EXPECT_FALSE(glIsBuffer(nBuffer));
        EXPECT_FALSE(glIsTexture(nTexture));
    });
}

TEST_F(OpenGLManagerTest, AFlushWithNothingQueuedOnlyChecksForErrors)
{
    Manager().BeginRenderLoop();
    EXPECT_FALSE(Manager().FlushDeferredDeletes());
    // GL keeps the error until it is asked for. The flush below finds it, reports it and returns
    // true; reading it also clears it, so EndRenderLoop at the end answers false again.
    glEnable(0xFFFF);  // GL_INVALID_ENUM
    {
        xgm::DebugOutputCapture debug;
        EXPECT_TRUE(Manager().FlushDeferredDeletes());
        EXPECT_NE(debug.Text().find("[OPENGL ERROR]"), std::string::npos);
    }
    EXPECT_FALSE(Manager().EndRenderLoop());
}

TEST_F(OpenGLManagerTest, AFreezeFromAnotherThreadDuringAFrameIsSafe)
{
    Manager().BeginRenderLoop();
    // The join makes the request complete before the next line, so the order is fixed although two
    // threads take part. The requesting thread has no GL context of its own.
    std::thread([] { Manager().RequestFreezeRenderLoop(); }).join();
    EXPECT_FALSE(Manager().IsRenderLoopFrozen());
    EXPECT_TRUE(ContextIsCurrent());
    Manager().EndRenderLoop();
    // The deferred freeze is applied here, on the thread that owns the context, which is why the
    // context can be released.
    Manager().HandleDeferredFreezeRenderLoopRequests();
    EXPECT_TRUE(Manager().IsRenderLoopFrozen());
    EXPECT_EQ(QGLContext::currentContext(), nullptr);

    // The context was the UI thread's: the other thread's unfreeze thaws the
    // loop without touching it, and the view makes it current again.
    std::thread([] { Manager().UnfreezeRenderLoop(); }).join();
    EXPECT_FALSE(Manager().IsRenderLoopFrozen());
    m_pWidget->makeCurrent();
    EXPECT_TRUE(ContextIsCurrent());
    Frame();
    EXPECT_FALSE(Manager().IsRenderLoopFrozen());
}

// Another thread may release its request after the frame ended but before
// the frame's requests were handed on: the pair still cancels out, instead of
// leaving a freeze that nobody releases.
TEST_F(OpenGLManagerTest, AReleaseBeforeTheFrameHandsItsRequestsOnCancelsThem)
{
    Manager().BeginRenderLoop();
    std::thread([] { Manager().RequestFreezeRenderLoop(); }).join();
    // The other thread's release falls exactly between this call and the handing on. The freeze is
    // still only a request at that point, so there is no frozen state to undo.
    Manager().EndRenderLoop();
    std::thread([] { Manager().UnfreezeRenderLoop(); }).join();
    Manager().HandleDeferredFreezeRenderLoopRequests();
    EXPECT_FALSE(Manager().IsRenderLoopFrozen());
    EXPECT_TRUE(ContextIsCurrent());
}

TEST_F(OpenGLManagerTest, FreezesFromAnotherThreadWhileFramesRunLeaveAConsistentState)
{
    std::atomic<bool> bDone{false};
    std::thread other([&] {
        for (int i = 0; i < 2000; ++i) {
            Manager().RequestFreezeRenderLoop();
            // Giving way between request and release lets frames begin, end or hand on their
            // requests in the middle of a pair.
            std::this_thread::yield();
            Manager().UnfreezeRenderLoop();
        }
        bDone = true;
    });
    int nFrames = 0;
    while (!bDone) {
        // A freeze applied on this thread releases the context, and the other thread's unfreeze
        // does not bring it back, so the loop must do so before it draws.
        if (QGLContext::currentContext() == nullptr) {
            m_pWidget->makeCurrent();
        }
        // The answer may be out of date by the time Frame starts, as the other thread can ask for
        // a freeze in between; the manager has to cope with that too.
        if (Manager().IsRenderLoopFrozen() || Manager().IsInRenderLoop()) {
            continue;
        }
        Frame([&] {
            glClear(GL_COLOR_BUFFER_BIT);
            // One list is created and deleted per frame, so deletions also run against the
            // competing freezes.
            Manager().DeleteDisplayList(NewDisplayList());
        });
        ++nFrames;
    }
    other.join();
    // Without a single completed frame the loop would have tested nothing.
    EXPECT_GT(nFrames, 0);
    EXPECT_FALSE(Manager().IsRenderLoopFrozen());
    if (QGLContext::currentContext() == nullptr) {
        m_pWidget->makeCurrent();
    }
    // One more frame hands on whatever the last pairs may have left; a stray request would show up
    // as a frozen loop.
    Frame();
    EXPECT_FALSE(Manager().IsRenderLoopFrozen());
}
