#pragma once
// The X server's test pointer (the XTEST extension) on a connection of its
// own: moves and button presses the server delivers as a mouse's. Sent
// together and then waited for, they reach the program in one read, as the
// moves of a fast hand do. The pointer is taken off the window at the end.

#include <QPoint>
#include <QTest>

#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fc {
namespace test {

class ServerPointer
{
public:
    /// On the server pDisplay names (DISPLAY's when null).
    explicit ServerPointer(const char* pDisplay = nullptr) : m_pConnection(xcb_connect(pDisplay, &m_nScreen))
    {
        if (xcb_connection_has_error(m_pConnection)) {
            return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_pConnection));
        for (int k = 0; k < m_nScreen && it.rem > 0; ++k) {
            xcb_screen_next(&it);
        }
        if (it.rem <= 0) {
            return;
        }
        m_nRoot = it.data->root;
        const xcb_query_extension_reply_t* pExtension = xcb_get_extension_data(m_pConnection, &s_XTest);
        m_bUsable = pExtension != nullptr && pExtension->present;
    }
    ~ServerPointer()
    {
        if (m_bUsable && !m_Away.isNull()) {
            MoveTo(m_Away);
            Sync();
        }
        xcb_disconnect(m_pConnection);
    }
    ServerPointer(const ServerPointer&) = delete;
    ServerPointer& operator=(const ServerPointer&) = delete;

    bool Usable() const { return m_bUsable; }
    // Where the pointer goes at the end (screen coordinates).
    void SetAwayPoint(const QPoint& p) { m_Away = p; }
    void MoveTo(const QPoint& p) { Fake(kMotionNotify, 0, p.x(), p.y(), m_nRoot); }
    void LeftButton(bool bPress) { Fake(bPress ? kButtonPress : kButtonRelease, 1, 0, 0, 0); }
    // Returns once the server has handled everything sent before.
    void Sync() { std::free(xcb_get_input_focus_reply(m_pConnection, xcb_get_input_focus(m_pConnection), nullptr)); }

    // As a window manager that raises and focuses a window at each press in
    // it does: a left press in the window (or any window inside it) is taken
    // by this connection and holds the pointer still, its later moves and
    // release queued by the server, until LetThePressThrough.
    void HoldPressesIn(uint32_t nWindow)
    {
        m_nHoldWindow = nWindow;
        xcb_grab_button(m_pConnection, 0, nWindow, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_SYNC, XCB_GRAB_MODE_ASYNC,
                        XCB_NONE, XCB_NONE, 1, XCB_MOD_MASK_ANY);
        Sync();
    }
    // Waits (up to ten seconds) for the press held, then has the server
    // hand it on to the window as if it had not been held, and the queued
    // moves after it; presses are no longer held. False when no press came.
    bool LetThePressThrough()
    {
        bool bPressed = false;
        for (int k = 0; k < 10000 && !bPressed; ++k) {
            xcb_generic_event_t* pEvent = xcb_poll_for_event(m_pConnection);
            if (pEvent == nullptr) {
                QTest::qSleep(1);
                continue;
            }
            bPressed = (pEvent->response_type & 0x7f) == XCB_BUTTON_PRESS;
            std::free(pEvent);
        }
        xcb_allow_events(m_pConnection, XCB_ALLOW_REPLAY_POINTER, XCB_CURRENT_TIME);
        xcb_ungrab_button(m_pConnection, 1, m_nHoldWindow, XCB_MOD_MASK_ANY);
        Sync();
        return bPressed;
    }

    // A left press where the pointer is, a move to each of vPoints after the
    // first (where the press should be) and the release, sent at once. With
    // nHeldMoves >= 0 (after HoldPressesIn) the press is held while that
    // many of the moves are sent, and let through before the rest. False
    // when the press to hold never came.
    bool DragThrough(const std::vector<QPoint>& vPoints, int nHeldMoves)
    {
        LeftButton(true);
        for (size_t k = 1; k < vPoints.size(); ++k) {
            if (static_cast<int>(k) == nHeldMoves + 1) {
                Sync();
                if (!LetThePressThrough()) {
                    return false;
                }
            }
            MoveTo(vPoints[k]);
        }
        if (nHeldMoves + 1 >= static_cast<int>(vPoints.size())) {
            Sync();
            if (!LetThePressThrough()) {
                return false;
            }
        }
        LeftButton(false);
        Sync();
        return true;
    }

private:
    static const uint8_t kButtonPress = 4;
    static const uint8_t kButtonRelease = 5;
    static const uint8_t kMotionNotify = 6;
    static const uint8_t kFakeInput = 2;

    // The FakeInput request after its four header bytes, which the
    // connection fills in: type, detail, time (now), root, root position.
    void Fake(uint8_t nType, uint8_t nDetail, int x, int y, uint32_t nRoot)
    {
        uint8_t vRequest[36] = {};
        vRequest[4] = nType;
        vRequest[5] = nDetail;
        std::memcpy(vRequest + 12, &nRoot, 4);
        const int16_t vPosition[2] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
        std::memcpy(vRequest + 24, vPosition, 4);
        struct iovec vParts[3];
        vParts[2].iov_base = vRequest;
        vParts[2].iov_len = sizeof(vRequest);
        const xcb_protocol_request_t request = {1, &s_XTest, kFakeInput, 1};
        xcb_send_request(m_pConnection, 0, vParts + 2, &request);
    }

    static inline xcb_extension_t s_XTest = {"XTEST", 0};
    int m_nScreen = 0;
    xcb_connection_t* m_pConnection;
    uint32_t m_nRoot = 0;
    uint32_t m_nHoldWindow = 0;
    bool m_bUsable = false;
    QPoint m_Away;
};

}  // namespace test
}  // namespace fc
