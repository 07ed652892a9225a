#include "qtui/view/PointerMotionHistory.h"

#include <QGuiApplication>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>

namespace fc {
namespace {

// A connection of the view's own to the server the program shows on, opened
// at the first question and kept; null when there is none.
xcb_connection_t* Connection(xcb_window_t& root)
{
    struct Server
    {
        xcb_connection_t* pConnection = nullptr;
        xcb_window_t root = 0;
        Server()
        {
            if (QGuiApplication::platformName() != QLatin1String("xcb")) {
                return;
            }
            int nScreen = 0;
            xcb_connection_t* pOpened = xcb_connect(nullptr, &nScreen);
            if (pOpened == nullptr || xcb_connection_has_error(pOpened)) {
                if (pOpened != nullptr) {
                    xcb_disconnect(pOpened);
                }
                return;
            }
            xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(pOpened));
            for (int k = 0; k < nScreen && it.rem > 0; ++k) {
                xcb_screen_next(&it);
            }
            if (it.rem <= 0) {
                xcb_disconnect(pOpened);
                return;
            }
            pConnection = pOpened;
            root = it.data->root;
        }
        ~Server()
        {
            if (pConnection != nullptr) {
                xcb_disconnect(pConnection);
            }
        }
    };
    static Server s_Server;
    root = s_Server.root;
    return s_Server.pConnection;
}

}  // namespace

std::vector<PointerMotionHistory::Point> PointerMotionHistory::Recorded(uint32_t nFrom)
{
    std::vector<Point> vPoints;
    xcb_window_t root = 0;
    xcb_connection_t* pConnection = Connection(root);
    // Time 0 is the server's "now", not its first millisecond.
    if (pConnection == nullptr || nFrom == 0) {
        return vPoints;
    }
    // Up to now, not to the event's time: a move merged with those queued
    // after it may bear the time of the first of them.
    xcb_get_motion_events_reply_t* pReply = xcb_get_motion_events_reply(
        pConnection, xcb_get_motion_events(pConnection, root, nFrom, XCB_CURRENT_TIME), nullptr);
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
