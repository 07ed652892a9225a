#pragma once
// The base of the sculpting brush tools (the volume brush and the surface
// brush): a tool that edits one mesh object, with a primary and a secondary
// brush (an operation and a falloff stamp each), and a signal that tells the
// brush bar and panels when the brush configuration changes while the tool is
// active.
//
// The base owns the signal and the screen region the strokes changed (reset
// when the camera moves or the view is invalidated); accepting or cancelling
// the tool first brings the edited surface up to date. The concrete tools
// supply every other operation and emit the signal with their own change
// kinds. Destroying the tool disconnects every slot still connected to it.
//
// The base also runs the stroke steps of a frame: the pending sample's step,
// then the steps of every sample queued since the last frame, one after the
// other; the end of a stroke runs every step still due.

#include <memory>

#include "BrushTools/BrushStrokeSamples.h"
#include "Core/IMeshManipulationTool.h"
#include "Core/Tool.h"
#include "base/Signal.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {
class BrushOperation;
class ScreenBoundsAccumulator;
class Stamp;
}  // namespace xgm

namespace fc {

class MeshSO;

class BrushTool : public Tool, public IMeshManipulationTool
{
public:
    /// What changed; fired by the concrete tools.
    enum DynamicChangeType : int
    {
        /// The active side switched between the primary and the secondary brush.
        ActiveBrushSwitched = 0,
        /// The paint colour changed.
        BrushColorChanged = 1
    };

    typedef xgm::Signal<std::shared_ptr<BrushTool>, DynamicChangeType> DynamicChangeSignal;

    BrushTool();
    ~BrushTool() override;

    DynamicChangeSignal m_DynamicChangeSignal;

    /// The primary brush's operation; a tool ignores operations of a kind it
    /// cannot apply.
    virtual void SetPrimaryBrush(std::shared_ptr<xgm::BrushOperation> pOperation) = 0;
    virtual std::shared_ptr<xgm::BrushOperation> GetPrimaryBrush() = 0;
    /// The primary brush's falloff; a tool ignores stamps of a kind it cannot use.
    virtual void SetPrimaryStamp(std::shared_ptr<xgm::Stamp> pStamp) = 0;
    virtual std::shared_ptr<xgm::Stamp> GetPrimaryStamp() = 0;
    virtual void SetSecondaryBrush(std::shared_ptr<xgm::BrushOperation> pOperation) = 0;
    virtual std::shared_ptr<xgm::BrushOperation> GetSecondaryBrush() = 0;
    virtual void SetSecondaryStamp(std::shared_ptr<xgm::Stamp> pStamp) = 0;
    virtual std::shared_ptr<xgm::Stamp> GetSecondaryStamp() = 0;
    /// Stamps are mirrored across the symmetry plane.
    virtual bool IsSymmetric() = 0;
    /// The secondary brush is the one in use.
    virtual bool IsSecondaryBrushActive() = 0;
    /// The paint colour, red, green, blue and alpha in [0, 1].
    virtual void SetBrushColor(const Wm4::Vector4f& vColor) = 0;
    virtual Wm4::Vector4f GetBrushColor() = 0;
    /// The mesh object the strokes edit.
    virtual void SetTarget(std::shared_ptr<MeshSO> pTarget) = 0;

    /// Ends a running stroke (recorded), publishes the symmetry frame and
    /// brings the surface's spatial structures up to date; 8 (apply and pop).
    int GetAcceptAction() override;
    /// The same steps; 4 (pop).
    int GetCancelAction() override;
    /// Forgets the changed region; the next frame starts a new one.
    void OnCameraChanged() override;
    void OnViewInvalidated() override;
    /// A region changed since it was last drawn, or a stroke runs (or has
    /// just ended) whose earlier frames the view keeps (then the region may be
    /// empty: nothing changed since the last frame, and nothing needs
    /// redrawing).
    bool HasChangedRegion() override;
    void GetChangedRegion(xgm::ScreenBoundsAccumulator& region) override;
    /// The tool's renderer drew the target into the view's frame cache, with
    /// the changed region redrawn: the region starts afresh, so that each
    /// frame of a stroke redraws only what changed since the one before.
    void OnChangedRegionDrawn();

    /// The seconds the stroke steps of the last frame took (the brush's own
    /// work in it: the samples, the stamps, the refinement).
    double GetLastFrameStepSeconds() const { return m_fLastFrameStepSeconds; }
    /// Every sample of the running stroke has had its step (none waits).
    bool IsStrokeCaughtUp() const { return !IsStrokeSamplePending() && !m_StrokeSamples.HasQueued(); }
    /// A drag sample of the pointer arrived.
    void NoteStrokeMotion() { m_StrokeSamples.NoteMotion(); }
    /// One repeat tick of the held button (flow): true when the tick should
    /// become a sample, that is when a stroke runs, no sample waits and the
    /// pointer has rested for a while.
    bool TakeRestingTick();

protected:
    /// The accept and cancel step of the concrete tool; nothing in the base.
    virtual void UpdateSpatialStructures() {}

    /// The stroke step of one sample: gathers the regions at the brush and,
    /// while a stroke runs with a sample pending, applies (or holds back) that
    /// sample. Nothing in the base.
    virtual void RunStrokeStep() {}
    /// A stroke runs (between press and release).
    virtual bool IsStrokeRunning() const { return false; }
    /// At the end of a stroke: the region is dropped and the next frame is
    /// drawn whole.
    void ForgetChangedRegion();
    /// At the end of a stroke whose frames the view keeps, unless bWhole: the
    /// frame after the release redraws only what changed since the stroke's
    /// last frame (the steps of the release), as a stroke frame does, instead
    /// of the whole view. With bWhole, or when no stroke frame is kept, as
    /// ForgetChangedRegion.
    void EndStrokeRegion(bool bWhole);
    /// A stroke runs and a sample waits for its step.
    virtual bool IsStrokeSamplePending() const { return false; }
    /// Makes the sample the pending one (the tool's own handling of a pointer
    /// sample when none is pending). Nothing in the base.
    virtual void TakeStrokeSample(const BrushStrokeSample&) {}

    /// One step, then a step for each queued sample until the queue is empty.
    void RunFrameStrokeSteps();
    /// Every step still due at the end of a stroke: the pending and queued
    /// samples, then, when the pointer moved since the press, the last sample
    /// once more, which puts the stamp that lags one sample on the release
    /// point.
    void FinishStrokeSteps();

    /// The centre of the target's bounding box, where the symmetry plane
    /// starts; the origin without a target or for an empty mesh.
    static Wm4::Vector3f SymmetryPlaneStart(MeshSO* pTarget);

    /// The samples of the running stroke.
    BrushStrokeSamples m_StrokeSamples;
    double m_fLastFrameStepSeconds = 0.0;

    /// The screen region the strokes changed since the last reset.
    std::unique_ptr<xgm::ScreenBoundsAccumulator> m_pScreenBounds;
    /// Set to drop the changed region at the start of the next frame.
    bool m_bBoundsReset = true;
    /// The frame cache holds a frame of the running stroke, drawn after the
    /// last change the region holds.
    bool m_bStrokeFrameCached = false;
    /// The stroke has ended and the frame after its release is still to be
    /// drawn, over the kept stroke frame, with the region changed since.
    bool m_bReleaseFramePending = false;
    std::unique_ptr<xgm::ScreenBoundsAccumulator> m_pReleaseRegion;
};

}  // namespace fc
