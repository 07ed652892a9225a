#pragma once
// The interface of every brush operation: the per-stamp rule that moves (or
// recolours) the mesh vertices under one brush stamp. Volume operations derive
// from BrushOperation3D, surface (UV-space) operations from BrushOperationUV.
//
// Operations are held by shared pointers made for the concrete class. The
// brush settings manager keeps one prototype of each class and one settings
// record per class name; tools work on copies.

#include <memory>
#include <string>

namespace xgm {

struct BrushSettings;

class BrushOperation
{
public:
    virtual ~BrushOperation() {}

    /// Writes the operation's own defaults into some fields of the record;
    /// the fields it does not write keep the values they had.
    virtual void GetDefaultSettings(BrushSettings& settings) const = 0;
    /// A new operation of the same class made with the same construction
    /// parameters (no working state is copied).
    virtual std::shared_ptr<BrushOperation> Clone() const = 0;
    /// The class name, e.g. "Draw2Op3D": the key of the settings records and
    /// of the stored brush choices.
    virtual std::string GetClassName() const = 0;
    /// The name shown to the user, e.g. "Draw2".
    virtual std::string GetDisplayName() const = 0;
    /// True for the operations whose whole effect is the remeshing they set
    /// up (refine and the reductions).
    virtual bool IsRemeshOnly() const { return false; }
    /// True for the surface operations that edit a displacement layer.
    virtual bool UsesDisplacement() const { return false; }
    /// The displacement blend mode and scale of the displacing operations;
    /// others leave both alone.
    virtual void GetDisplacementBlend(int& nMode, float& fScale) const
    {
        (void)nMode;
        (void)fScale;
    }
    virtual void ResetState() {}
    virtual void UpdateState() {}
};

}  // namespace xgm
