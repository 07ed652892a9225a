#pragma once
// The printer-kind defaults of support generation: sizes of posts, tips and
// base discs, the layer height, and the switches that make the overhang
// sampler and the support forest generator behave differently for filament
// (FDM) and resin (SLA) printers. Every length is in millimetres; the holder
// converts them into its own units.
//
// Policies are held by shared pointer; one policy may serve an overhang
// tracker and its generators at once. They have no lock: a holder changes an
// adjustable policy only before installing it.

namespace xgm {

class SupportGenPolicy
{
public:
    virtual ~SupportGenPolicy();

    /// The printer's layer height.
    virtual float GetLayerHeight() const = 0;
    /// Default diameter of posts.
    virtual float GetPostDiameter() const = 0;
    /// Default diameter of a tip where it touches the object.
    virtual float GetTipDiameter() const = 0;
    /// Default length of the tapered tip.
    virtual float GetTipHeight() const = 0;
    /// Default diameter of the disc a post stands on.
    virtual float GetBaseDiscDiameter() const = 0;
    /// Clearance added to a post's radius when a post or strut is tested
    /// against the object.
    virtual float GetObjectClearance() const = 0;
    /// Whether the sampler places support points at the region's local lowest points.
    virtual bool GetSampleLocalMinima() const = 0;
    /// Whether the sampler also adds height-watershed samples.
    virtual bool GetSampleHeightWatershed() const = 0;
    /// Height limit of the height-watershed sampling.
    virtual float GetWatershedHeightLimit() const = 0;
    /// Whether posts may end on upward-facing parts of the object.
    virtual bool GetAllowTopSupport() const = 0;
    /// Above 0: how far each tip contact is moved into the object along the
    /// build direction.
    virtual float GetTipPenetration() const = 0;
    /// Whether a tip may tilt away from the build direction to find a clear
    /// position for its lower node.
    virtual bool GetSearchTipDirection() const = 0;
    /// Factor on the tip radius of contacts on near-horizontal faces (used above 1).
    virtual float GetFlatContactTipScale() const = 0;
    /// Spacing of the braces from posts to the object (the pass runs only
    /// strictly between 1 and 100).
    virtual float GetBraceSpacing() const = 0;
    /// Whether a tip ending inside the object is joined straight down to the
    /// object's surface instead.
    virtual bool GetLandTipsOnObject() const = 0;
};

}  // namespace xgm
