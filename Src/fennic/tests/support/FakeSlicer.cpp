/*
 * Replaces the library's slicing export at link time with a ConvertMeshToSlices that answers from
 * one process-wide object. A test calls Reset, sets a result or square slices, runs its tool and
 * reads the recorded call back. The mutex covers setup and the answering part of the call, while
 * the atomic hold flag is polled outside it.
 */
#include "FakeSlicer.h"

#include <chrono>

namespace fc {
namespace test {

FakeSlicer& FakeSlicer::Get()
{
    static FakeSlicer s_Slicer;
    return s_Slicer;
}

void FakeSlicer::Reset()
{
    std::lock_guard<std::mutex> lock(mutex);
    nResult = Bwx::API_OK;
    slices.slices.clear();
    nCalls = 0;
    lastParams = Bwx::MakeParams();
    nLastVertices = nLastTriangles = 0;
    callingThread = std::thread::id();
    bHold = false;
}

void FakeSlicer::SetSquareSlices(int n, double dSide, double dStep, double dCentreX, double dCentreY)
{
    std::lock_guard<std::mutex> lock(mutex);
    slices.slices.clear();
    const double h = dSide / 2.0;
    for (int k = 0; k < n; ++k) {
        Bwx::APISlice slice;
        // Offsets fall in the middle of each step: with dStep 0.2 they are 0.1, 0.3, 0.5.
        slice.offset = (k + 0.5) * dStep;
        // Counter-clockwise.
        slice.parts.push_back({{{dCentreX - h, dCentreY - h}, {dCentreX + h, dCentreY - h}, {dCentreX + h, dCentreY + h},
                                {dCentreX - h, dCentreY + h}}});
        slices.slices.push_back(slice);
    }
}

}  // namespace test
}  // namespace fc

namespace Bwx {

API_RESULT ConvertMeshToSlices(const APIMesh& mesh, const MakeParams& params, APISlices& slices)
{
    fc::test::FakeSlicer& fake = fc::test::FakeSlicer::Get();
    // The wait comes before the lock, so Reset can take the mutex and clear the flag meanwhile;
    // the loop bound ends a hold that is not released.
    for (int i = 0; i < 10000 && fake.bHold; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard<std::mutex> lock(fake.mutex);
    ++fake.nCalls;
    fake.lastParams = params;
    fake.nLastVertices = mesh.vertices.size() / 3;
    fake.nLastTriangles = mesh.triangles.size() / 3;
    fake.callingThread = std::this_thread::get_id();
    // Cleared first, so a failing result leaves the caller no old slices.
    slices.slices.clear();
    if (fake.nResult == API_OK) {
        slices = fake.slices;
    }
    return fake.nResult;
}

}  // namespace Bwx
