#pragma once
// One repair or hollow/thicken run of the print tool through the flat
// fabrication API. The print tool fills it on the UI thread with the
// selected objects' records (their surfaces as the back end takes them),
// RunPrintJob hands them to the back end on a progress window's worker and
// turns what comes back into new surfaces, and the print tool applies those
// on the UI thread: the worker touches neither the scene nor the tool.

#include <memory>
#include <string>
#include <vector>

#include "bwx/BrackwaterAPI.h"
#include "prx/model/PrintObjectStatus.h"

namespace fc {
class MeshSO;
}
namespace xgm {
class GSurface;
class ProgressMonitor;
}  // namespace xgm

namespace prx {

struct PrintJob
{
    enum Kind
    {
        Repair,        ///< repair the selected objects not repaired yet
        HollowThicken,  ///< hollow and/or thicken from the unhollowed surfaces
        Supports        ///< supports for each selected object, repaired first when it is not
    };
    Kind eKind = Repair;
    bool bHollow = false;
    bool bThicken = false;
    /// Scene units, as the statuses keep them.
    float fHollowValue = -1.0f;
    float fThickenValue = -1.0f;
    /// Scene coordinates times this are millimetres.
    float fScale = 1.0f;
    /// The hollow and thicken values (in the scene's length unit, as the
    /// statuses keep them) times this are millimetres. Not fScale: a scene
    /// scaled to fit its model keeps its wall amounts in the unit itself.
    float fWallScale = 1.0f;

    struct Item
    {
        std::shared_ptr<fc::MeshSO> pObject;
        /// The object as it goes to the back end (material named).
        Bwx::APIMesh record;
        /// Whether the object goes to the back end at all.
        bool bSend = true;
        /// The running triangle count before and after this object.
        int nOffset = 0, nNextOffset = 0;
        /// Filled by the run: the new surface (null: keep the object's).
        std::shared_ptr<xgm::GSurface> pResult;
        /// Supports: the object is repaired before its supports are made; the supports made.
        bool bRepair = false;
        std::shared_ptr<xgm::GSurface> pSupports;
        bool bFailed = false;
    };
    std::vector<Item> vItems;
    /// The back end repairs as part of hollowing and thickening.
    bool bBackEndRepairs = false;
    bool bCancelled = false;
};

/// Runs the job's back-end steps item by item, reporting progress: for a
/// repair the maximum 1 + 4T/100 and per object 1 + 4a/100, 1 + (3a + b)/100
/// and, when repaired, 1 + (a + 3b)/100; for hollowing and thickening the
/// maximum 1 + 5T/100 and per object 1 + 5a/100 and 1 + (a + 3b)/100 (a and
/// b the object's offsets, T the total, divisions rounded down); for
/// supports steps 0 to 3 of 3 per object ("Translate geometry", "Repair
/// geometry..", "Generate supports", "Update rendering"), ending at the
/// first object the back end fails on. Stops between objects when the
/// monitor is cancelled; a cancel any time before the run ends marks the
/// job cancelled, so that nothing of it is applied. Any thread; one job at
/// a time (the back end holds one assembly).
void RunPrintJob(PrintJob& job, xgm::ProgressMonitor* pMonitor);

}  // namespace prx
