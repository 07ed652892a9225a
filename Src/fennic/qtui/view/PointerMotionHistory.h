#pragma once
// The pointer positions the X server recorded as it read the pointer's moves,
// and the moves among them that never reached the program.
//
// While a grab freezes the pointer (a window manager that takes each press
// in a window synchronously, to raise and focus it, before it lets the press
// through), the server queues the pointer's moves and merges each with the
// one queued before it: a fast stroke's first moves reach the program as
// one, at the last of their positions, or not at all when that is where the
// press was. The server's motion history holds every position as the
// pointer took it, before any queueing.

#include <cstdint>
#include <vector>

class QPointF;
class QWidget;

namespace fc {

class PointerMotionHistory
{
public:
    struct Point
    {
        int x = 0;
        int y = 0;
        bool operator==(const Point& o) const { return x == o.x && y == o.y; }
        bool operator!=(const Point& o) const { return !(*this == o); }
    };

    /// The screen positions that the X server showing pShownIn (a shown
    /// widget, the view's GL widget) recorded for its pointer from time
    /// nFrom (that server's milliseconds, as the window system stamps
    /// pointer events) until now, in the order the pointer took them. The
    /// server is the one Qt shows the program on (the one `-display` named,
    /// else DISPLAY's), never another: Qt makes its GL contexts on its own
    /// connection's display, so the widget's context (made current when it
    /// is not) names it. Empty where the program does not run on an X
    /// server, no GLX context tells the server, the widget is not on it, or
    /// the server keeps no history. UI thread only.
    static std::vector<Point> Recorded(QWidget* pShownIn, uint32_t nFrom);

    /// The server's pixel (its screen's coordinates, as it records them) at
    /// a screen position as Qt gives it for an event in pShownIn
    /// (QMouseEvent::screenPos), and the screen position of a server pixel.
    /// On a screen Qt scales (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS) its
    /// positions are the server's divided by the widget's device pixel ratio
    /// about the top left corner of the widget's screen, which both share.
    static Point ToServerPixel(const QWidget* pShownIn, const QPointF& screen);
    static QPointF FromServerPixel(const QWidget* pShownIn, const Point& pixel);

    /// The moves of vRecorded (the positions the server recorded from a
    /// press's time on, in order) that came after the press at press and
    /// never reached the program, whose first pointer event after the press
    /// is a move to event (bEventIsMove) or the release there. The server
    /// records a button at the screen's origin, and writes a move's position
    /// into the record of the pointer event after it (a move's own record
    /// holds where the pointer was before it; the position of a move just
    /// before a button is never recorded). The moves are the positions after
    /// the first record of the press's, up to the first record of the move's
    /// position, a button's record (the release's) or the end; a last one at
    /// the release's own position is left out. A position the same as the
    /// one before is no move. Empty when no record shows the press's
    /// position.
    static std::vector<Point> MergedMoves(const std::vector<Point>& vRecorded, const Point& press, const Point& event,
                                          bool bEventIsMove);
};

}  // namespace fc
