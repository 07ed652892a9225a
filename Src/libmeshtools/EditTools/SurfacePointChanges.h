#pragma once
// The undo records of the surface-point add-on. They hold no reference to
// the add-on: the history hands the tool in, and the records reach the
// add-on through it (a tool without the add-on answers false).

#include <cstdint>
#include <memory>
#include <string>

#include "Core/ToolStateChange.h"
#include "EditTools/SurfacePointToolAddOn.h"

namespace fc {

class SurfacePointToolStateChange : public ToolStateChange
{
public:
    bool Apply(const std::shared_ptr<Tool>& pTool) override;
    bool Revert(const std::shared_ptr<Tool>& pTool) override;
    /// Redo.
    virtual bool ApplyToAddOn(const std::shared_ptr<SurfacePointToolAddOn>& pAddOn) = 0;
    /// Undo.
    virtual bool RevertToAddOn(const std::shared_ptr<SurfacePointToolAddOn>& pAddOn) = 0;
};

/// A point added (kind 0), removed (1) or released when its tool left (2):
/// a released point comes back on undo and is left alone on redo.
class AddRemoveSurfacePointChange : public SurfacePointToolStateChange
{
public:
    enum Kind : int32_t
    {
        Added = 0,
        Removed = 1,
        Released = 2
    };

    AddRemoveSurfacePointChange(uint32_t nID, const SurfacePointToolAddOn::SurfacePoint& point, int32_t nKind);

    std::string Describe() const override;
    bool ApplyToAddOn(const std::shared_ptr<SurfacePointToolAddOn>& pAddOn) override;
    bool RevertToAddOn(const std::shared_ptr<SurfacePointToolAddOn>& pAddOn) override;
    /// Inserts the point again under its own id.
    virtual bool DoAdd(const std::shared_ptr<SurfacePointToolAddOn>& pAddOn);
    virtual bool DoRemove(const std::shared_ptr<SurfacePointToolAddOn>& pAddOn);

    uint32_t GetID() const { return m_nID; }
    int32_t GetKind() const { return m_nKind; }

private:
    uint32_t m_nID;
    SurfacePointToolAddOn::SurfacePoint m_Point;
    int32_t m_nKind;
};

class MoveSurfacePointChange : public SurfacePointToolStateChange
{
public:
    MoveSurfacePointChange(uint32_t nID, const SurfacePointToolAddOn::SurfacePoint& before,
                           const SurfacePointToolAddOn::SurfacePoint& after);

    std::string Describe() const override;
    bool ApplyToAddOn(const std::shared_ptr<SurfacePointToolAddOn>& pAddOn) override;
    bool RevertToAddOn(const std::shared_ptr<SurfacePointToolAddOn>& pAddOn) override;
    virtual bool SetPoint(const std::shared_ptr<SurfacePointToolAddOn>& pAddOn, bool bUseAfter);

private:
    uint32_t m_nID;
    SurfacePointToolAddOn::SurfacePoint m_Before;
    SurfacePointToolAddOn::SurfacePoint m_After;
};

}  // namespace fc
