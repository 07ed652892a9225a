#pragma once
// Implemented by the face selection tool: its selection filters are the
// parameters of the tool's "ISelectionFilterProp" parameter group
// ("allowBackFaces", "restrictToExterior", "creaseAngleThreshold",
// "expandMode"). The bodies here are the answers of a tool without filters.

namespace fc {

class ISelectionFilterProp
{
public:
    virtual ~ISelectionFilterProp() = default;

    /// The parameter group of the selection filters.
    static const char* GetParameterGroupName() { return "ISelectionFilterProp"; }
    /// The keys of the filters as tool parameters.
    static constexpr const char* kAllowBackFaces = "allowBackFaces";
    static constexpr const char* kRestrictToExterior = "restrictToExterior";
    static constexpr const char* kCreaseAngleThreshold = "creaseAngleThreshold";
    static constexpr const char* kExpandMode = "expandMode";

    /// Brush stamps on faces turned away from the viewer select too.
    virtual bool GetAllowBackFaces() const { return false; }
    virtual void SetAllowBackFaces(bool /*bAllow*/) {}
    /// Only triangles of the exterior surface are selected.
    virtual bool GetRestrictToExterior() const { return false; }
    virtual void SetRestrictToExterior(bool /*bRestrict*/) {}
    /// Degrees, 0 to 90: a stamp spreads only across edges that turn less
    /// than 90 minus this (0 means no limit).
    virtual float GetCreaseAngleThreshold() const { return 0.0f; }
    virtual void SetCreaseAngleThreshold(float /*fDegrees*/) {}
    /// 0 geodesic distance, 1 crease angle, 2 vertex colour similarity.
    virtual int GetExpandMode() const { return 0; }
    virtual void SetExpandMode(int /*nMode*/) {}
    /// Puts back the defaults of the group.
    virtual void ResetFilterDefaults() {}
};

}  // namespace fc
