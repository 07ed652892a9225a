#include "qtui/view/PointerMotionHistory.h"

#include <QGLContext>
#include <QGLWidget>
#include <QGuiApplication>
#include <QPointF>
#include <QScreen>
#include <QString>

#include <xcb/xcb.h>

// After Qt's headers: Xlib's macros (Bool, None, Status ...) would break them.
#include <GL/glx.h>

#include <cstdlib>
#include <string>

namespace fc {
namespace {

// The name of the X server the program's windows are on: that of the
// current GL context's display. Qt opens one connection, to the server the
// -display option names or else to DISPLAY's, and makes every GL context on
// it; DISPLAY itself may name another server, whose pointer is another
// user's hand. Empty without a current GLX context.
std::string ServerOfCurrentContext()
{
    Display* pDisplay = glXGetCurrentDisplay();
    const char* pName = pDisplay != nullptr ? DisplayString(pDisplay) : nullptr;
    return pName != nullptr ? std::string(pName) : std::string();
}

// A connection of the view's own to the named server, opened at the first
// question about that server and kept until another one is asked about;
// null when it cannot be opened. Its replies are read where they are asked
// for, so Qt's own connection and its event reader are left alone.
xcb_connection_t* Connection(const std::string& sServer)
{
    struct Kept
    {
        std::string sServer;
        bool bOpened = false;
        xcb_connection_t* pConnection = nullptr;
        ~Kept() { Close(); }
        void Close()
        {
            if (pConnection != nullptr) {
                xcb_disconnect(pConnection);
            }
            pConnection = nullptr;
        }
    };
    static Kept s_Kept;
    if (!s_Kept.bOpened || s_Kept.sServer != sServer) {
        s_Kept.Close();
        s_Kept.sServer = sServer;
        s_Kept.bOpened = true;
        xcb_connection_t* pOpened = xcb_connect(sServer.c_str(), nullptr);
        if (pOpened != nullptr && xcb_connection_has_error(pOpened)) {
            xcb_disconnect(pOpened);
            pOpened = nullptr;
        }
        s_Kept.pConnection = pOpened;
    }
    return s_Kept.pConnection;
}

}  // namespace

std::vector<PointerMotionHistory::Point> PointerMotionHistory::Recorded(QWidget* pShownIn, uint32_t nFrom)
{
    std::vector<Point> vPoints;
    // Time 0 is the server's "now", not its first millisecond.
    if (pShownIn == nullptr || nFrom == 0 || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return vPoints;
    }
    if (auto* pGLWidget = qobject_cast<QGLWidget*>(pShownIn)) {
        if (pGLWidget->isValid() && QGLContext::currentContext() != pGLWidget->context()) {
            pGLWidget->makeCurrent();
        }
    }
    const std::string sServer = ServerOfCurrentContext();
    const WId nWindow = pShownIn->effectiveWinId();
    xcb_connection_t* pConnection = sServer.empty() || nWindow == 0 ? nullptr : Connection(sServer);
    if (pConnection == nullptr) {
        return vPoints;
    }
    // The root of the widget's screen, whose coordinates are the screen
    // positions; none when the window is not on that server.
    xcb_generic_error_t* pError = nullptr;
    xcb_get_geometry_reply_t* pGeometry = xcb_get_geometry_reply(
        pConnection, xcb_get_geometry(pConnection, static_cast<xcb_drawable_t>(nWindow)), &pError);
    std::free(pError);
    if (pGeometry == nullptr) {
        return vPoints;
    }
    const xcb_window_t root = pGeometry->root;
    std::free(pGeometry);
    // Up to now, not to the event's time: a move merged with those queued
    // after it may bear the time of the first of them.
    pError = nullptr;
    xcb_get_motion_events_reply_t* pReply = xcb_get_motion_events_reply(
        pConnection, xcb_get_motion_events(pConnection, root, nFrom, XCB_CURRENT_TIME), &pError);
    std::free(pError);
    if (pReply == nullptr) {
        return vPoints;
    }
    const xcb_timecoord_t* pEvents = xcb_get_motion_events_events(pReply);
    const int nEvents = xcb_get_motion_events_events_length(pReply);
    vPoints.reserve(static_cast<size_t>(nEvents > 0 ? nEvents : 0));
    for (int k = 0; k < nEvents; ++k) {
        vPoints.push_back(Point{pEvents[k].x, pEvents[k].y});
    }
    std::free(pReply);
    return vPoints;
}

namespace {

// The scale factor between Qt's screen positions and the server's pixels
// about the origin they share: the top left corner of the widget's screen.
void ScreenScale(const QWidget* pShownIn, qreal& fRatio, QPointF& origin)
{
    fRatio = 1.0;
    origin = QPointF();
    if (pShownIn == nullptr) {
        return;
    }
    fRatio = pShownIn->devicePixelRatioF() > 0.0 ? pShownIn->devicePixelRatioF() : 1.0;
    if (const QScreen* pScreen = pShownIn->screen()) {
        origin = QPointF(pScreen->geometry().topLeft());
    }
}

}  // namespace

PointerMotionHistory::Point PointerMotionHistory::ToServerPixel(const QWidget* pShownIn, const QPointF& screen)
{
    qreal fRatio = 1.0;
    QPointF origin;
    ScreenScale(pShownIn, fRatio, origin);
    const QPointF p = (screen - origin) * fRatio + origin;
    return Point{qRound(p.x()), qRound(p.y())};
}

QPointF PointerMotionHistory::FromServerPixel(const QWidget* pShownIn, const Point& pixel)
{
    qreal fRatio = 1.0;
    QPointF origin;
    ScreenScale(pShownIn, fRatio, origin);
    return (QPointF(pixel.x, pixel.y) - origin) / fRatio + origin;
}

std::vector<PointerMotionHistory::Point> PointerMotionHistory::MergedMoves(const std::vector<Point>& vRecorded,
                                                                           const Point& press, const Point& event,
                                                                           bool bEventIsMove)
{
    const Point origin{0, 0};
    std::vector<Point> vMoves;
    size_t k = 0;
    while (k < vRecorded.size() && vRecorded[k] != press) {
        ++k;
    }
    if (k == vRecorded.size()) {
        return vMoves;
    }
    Point last = press;
    for (++k; k < vRecorded.size(); ++k) {
        const Point& p = vRecorded[k];
        // A button's record: the release's, or a later press's. The server
        // writes each move's position into the record of the pointer event
        // after it, so the position of a move just before a button is never
        // recorded: when the event was that move, everything before this
        // record came before the event.
        if ((p == origin && press != origin) || (bEventIsMove && p == event)) {
            break;
        }
        if (p != last) {
            vMoves.push_back(p);
            last = p;
        }
    }
    if (!bEventIsMove && !vMoves.empty() && vMoves.back() == event) {
        vMoves.pop_back();
    }
    return vMoves;
}

}  // namespace fc
