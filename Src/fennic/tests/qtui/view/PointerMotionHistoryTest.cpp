// Which moves of the X server's record of the pointer never reached the
// view: histories as the server writes them while a window manager holds a
// press (each move's position written into the record of the pointer event
// after it, the press and the release recorded at the screen's origin).

#include <gtest/gtest.h>

#include <vector>

#include "qtui/view/PointerMotionHistory.h"

namespace fc {
namespace {

using P = PointerMotionHistory::Point;

// The press, where the pointer rested; the moves of an octagon's first half
// and the move after them.
const P kPress{990, 540};
const P kOrigin{0, 0};
const P kM1{964, 604}, kM2{900, 630}, kM3{836, 604}, kM4{810, 540}, kM5{836, 476};

TEST(PointerMotionHistory, TheMovesBeforeTheFirstEventAfterAPressAreThoseTheServerMerged)
{
    struct Case
    {
        const char* pName;
        std::vector<P> vRecorded;
        P event;
        bool bEventIsMove;
        std::vector<P> vMerged;
    };
    const Case cases[] = {
        {"nothing merged: the first move arrives", {kOrigin, kPress, kM1, kM2}, kM1, true, {}},
        {"the first two moves merged into the second", {kOrigin, kPress, kM1, kM2, kM3}, kM2, true, {kM1}},
        {"four moves merged into the last, the release right after it (never recorded)",
         {kOrigin, kPress, kM1, kM2, kM3, kOrigin, kM4},
         kM4,
         true,
         {kM1, kM2, kM3}},
        {"four moves merged, the moves after them recorded before the view asks",
         {kOrigin, kPress, kM1, kM2, kM3, kM4, kM5},
         kM4,
         true,
         {kM1, kM2, kM3}},
        {"four moves merged, the record read before the next event's",
         {kOrigin, kPress, kM1, kM2, kM3},
         kM4,
         true,
         {kM1, kM2, kM3}},
        {"every move merged into one back at the press, which the server dropped: the release comes",
         {kOrigin, kPress, kM1, kM2, kM3, kM4, kOrigin},
         kPress,
         false,
         {kM1, kM2, kM3, kM4}},
        {"a move back at the release recorded before it",
         {kOrigin, kPress, kM1, kM2, kPress, kOrigin},
         kPress,
         false,
         {kM1, kM2}},
        {"the pointer came onto the press from the palette in the same millisecond",
         {P{51, 511}, kOrigin, kPress, kM1, kM2},
         kM2,
         true,
         {kM1}},
        {"a move that stayed where it was is none",
         {kOrigin, kPress, kPress, kM1, kM1, kM2, kM3},
         kM3,
         true,
         {kM1, kM2}},
        {"a click: press and release", {kOrigin, kPress, kOrigin}, kPress, false, {}},
        {"no history", {}, kM2, true, {}},
        {"a history that does not show the press", {kM1, kM2, kM3}, kM3, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        const std::vector<P> vMerged = PointerMotionHistory::MergedMoves(c.vRecorded, kPress, c.event, c.bEventIsMove);
        ASSERT_EQ(vMerged.size(), c.vMerged.size());
        for (size_t k = 0; k < vMerged.size(); ++k) {
            EXPECT_EQ(vMerged[k], c.vMerged[k]) << "move " << k << " at " << vMerged[k].x << ", " << vMerged[k].y;
        }
    }
}

}  // namespace
}  // namespace fc
