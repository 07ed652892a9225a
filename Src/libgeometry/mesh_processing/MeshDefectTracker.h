#pragma once
// The defects of one mesh, in the order they were found, with a signal that
// fires whenever the list is computed again and one for each defect added.
//
// First form: the list and its signals, as the inspector and its widget read
// them. Finding the defects of a surface and repairing one come with the
// tracker's work; a subclass fills m_vDefects meanwhile.
//
// UI thread only.

#include <memory>
#include <vector>

#include "base/Signal.h"
#include "mesh_processing/MeshDefect.h"

namespace xgm {

class MeshDefectTracker
{
public:
    typedef Signal<> DefectsChangedSignal;
    typedef Signal<std::shared_ptr<MeshDefect>> DefectAddedSignal;

    MeshDefectTracker() = default;
    virtual ~MeshDefectTracker() = default;
    MeshDefectTracker(const MeshDefectTracker&) = delete;
    MeshDefectTracker& operator=(const MeshDefectTracker&) = delete;

    /// The current defects, in order.
    const std::vector<std::shared_ptr<MeshDefect>>& GetDefects() const { return m_vDefects; }

    /// Emitted after the list was computed again.
    DefectsChangedSignal& GetDefectsChangedSignal() { return m_DefectsChangedSignal; }
    DefectAddedSignal& GetDefectAddedSignal() { return m_DefectAddedSignal; }

protected:
    std::vector<std::shared_ptr<MeshDefect>> m_vDefects;
    DefectsChangedSignal m_DefectsChangedSignal;
    DefectAddedSignal m_DefectAddedSignal;
};

}  // namespace xgm
