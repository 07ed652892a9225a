#pragma once
// A fake of the flat fabrication API's slicing export for the tests that link
// FakeSlicer.cpp: it answers with the result and the slices set here, and
// records each request and the thread it came on. Set it up before a tool
// runs; the tool's worker only reads it.

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "bwx/BrackwaterAPI.h"

namespace fc {
namespace test {

struct FakeSlicer
{
    Bwx::API_RESULT nResult = Bwx::API_OK;
    Bwx::APISlices slices;
    // What the calls saw.
    int nCalls = 0;
    Bwx::MakeParams lastParams;
    size_t nLastVertices = 0;
    size_t nLastTriangles = 0;
    std::thread::id callingThread;
    std::mutex mutex;
    // While set, a call waits (up to 10 s) before it answers: what the
    // calling thread does meanwhile can be seen.
    std::atomic<bool> bHold{false};

    static FakeSlicer& Get();
    /// Back to an empty answer with result 0 and no calls recorded.
    void Reset();
    /// n planar slices, each one counter-clockwise square of side dSide
    /// centred at (dCentreX, dCentreY), at offsets (k + 0.5) dStep along z
    /// (the frame the identity).
    void SetSquareSlices(int n, double dSide, double dStep, double dCentreX = 0.0, double dCentreY = 0.0);
};

}  // namespace test
}  // namespace fc
