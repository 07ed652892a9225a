#pragma once
// The handles of a tool's surface points: one point handle per point of the
// tool's surface-point add-on, kept in step with the add-on's signals (also
// while the history undoes or redoes), and a handle's press-drag-release as
// one interactive update of its point. Points that existed before binding get
// no handle. The tool UIs that drag surface points over a mesh own one each.
// UI thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "EditTools/SurfacePointToolAddOn.h"
#include "base/Signal.h"
#include "libgui/widgets/IHandleWidget.h"
#include "wm4/Wm4Ray3.h"

namespace xgm {
class Camera;
class HandleWidgetSet;
}  // namespace xgm

namespace fc {

class Tool;
class WidgetSet;

/// The handle of one surface point; it draws nothing itself (its set does).
/// Translations move the frame's origin; a point handle is never turned.
class SurfacePointHandleWidget : public xgm::IPointHandleWidget
{
public:
    typedef SurfacePointToolAddOn::SurfacePoint SurfaceFrame;

    explicit SurfacePointHandleWidget(uint32_t nID) : m_nID(nID) {}

    xgm::Frame3f GetFrame() override { return m_Current.frame; }
    void OnBeginTranslate() override { m_DragStart = m_Current; }
    void OnTranslate(const Wm4::Vector3f& p, bool bRelative) override;
    void OnRotate(const Wm4::Matrix3f&, bool) override;
    int32_t GetID() override { return static_cast<int32_t>(m_nID); }
    void OnRemoved() override {}
    Wm4::Vector3f GetPosition() override { return m_Current.frame.GetOrigin(); }

    void SetSurfaceFrame(const SurfaceFrame& frame) { m_Current = frame; }
    const SurfaceFrame& GetSurfaceFrame() const { return m_Current; }
    void GetDragFrames(SurfaceFrame& start, SurfaceFrame& last) const
    {
        start = m_DragStart;
        last = m_Last;
    }

protected:
    void SetCurrent(const SurfaceFrame& frame) { m_Current = frame; }

private:
    uint32_t m_nID;
    SurfaceFrame m_Current;
    SurfaceFrame m_DragStart;
    SurfaceFrame m_Last;
};

class SurfacePointHandles
{
public:
    typedef SurfacePointToolAddOn::SurfacePoint SurfaceFrame;
    typedef std::function<std::shared_ptr<SurfacePointHandleWidget>(const std::shared_ptr<Tool>& pTool, uint32_t nID)>
        HandleFactory;

    SurfacePointHandles();
    ~SurfacePointHandles();

    /// Follows the add-on of pTool (none: no points are followed) and puts a
    /// new handle set for the camera into the widget set.
    void Bind(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<xgm::Camera>& pCamera, WidgetSet* pWidgets,
              HandleFactory makeHandle);
    /// Stops following the add-on; the handles stay.
    void Disconnect();
    /// Disconnects and lets the handle set go.
    void Release();

    void OnPointAdded(const std::shared_ptr<Tool>& pTool, uint32_t nID);
    void OnPointRemoved(uint32_t nID);
    void OnPointMoved(uint32_t nID, const SurfaceFrame& after);

    /// The point handle under the ray, or null.
    std::shared_ptr<SurfacePointHandleWidget> FindHitHandle(const Wm4::Ray3f& ray) const;
    /// A press on a handle begins an interactive update of its point; an
    /// update still open (its release was lost) is cancelled first. False when
    /// no handle is hit or the update cannot begin.
    bool BeginDrag(const Wm4::Ray3f& ray);
    bool IsDragging() const { return m_nDragID != xgm::IMesh::InvalidID; }
    uint32_t GetDragID() const { return m_nDragID; }
    /// Ends the drag's update; false when no drag runs.
    bool EndDrag();
    /// Cancels an open interactive update of the add-on and forgets the drag.
    void CancelDrag();

    const std::shared_ptr<xgm::HandleWidgetSet>& GetSet() const { return m_pSet; }
    SurfacePointToolAddOn* GetAddOn() const { return m_pAddOn; }

private:
    std::shared_ptr<xgm::HandleWidgetSet> m_pSet;
    SurfacePointToolAddOn* m_pAddOn = nullptr;
    HandleFactory m_MakeHandle;
    uint32_t m_nDragID;
    // Scoped: the add-on never calls handles that are released or gone.
    xgm::ScopedSignalConnection m_AddedConnection;
    xgm::ScopedSignalConnection m_RemovedConnection;
    xgm::ScopedSignalConnection m_MovedConnection;
};

}  // namespace fc
