// Stands in for the flat fabrication library's slicing export until that
// library is built: every request fails with API_FAILED and nothing is sliced.
// It is a shared library of its own so that a test program's fake slicer
// takes its place at run time; once BrackwaterWrapper exists, the program
// links that instead and this file goes.

#include "bwx/BrackwaterAPI.h"
#include "bwx/SlicerStandIn.h"

namespace Bwx {

API_RESULT ConvertMeshToSlices(const APIMesh&, const MakeParams&, APISlices& slices)
{
    slices.slices.clear();
    return API_FAILED;
}

bool IsSlicerStandIn()
{
    return true;
}

}  // namespace Bwx
