#pragma once
// The parameter interface of the unwrap tool: element mode (0 by components,
// 1 by face groups), algorithm (0 rigid, 1 conformal), packing mode (0
// stacked, 1 line, 2 optimized) and the packing rectangle's width, height and
// border in world units. The signal is emitted on activation and after every
// change. The group "IUnwrap" calls the last two operations.

#include "base/Signal.h"

namespace fc {

class IUnwrap
{
public:
    static const char* GetParameterGroupName() { return "IUnwrap"; }
    /// The group's parameter keys, as panels, hot keys and settings name them.
    static constexpr const char* kElementMode = "elementMode";
    static constexpr const char* kAlgorithm = "algorithm";
    static constexpr const char* kPackingMode = "packingMode";
    static constexpr const char* kPackingWidth = "packingWidth";
    static constexpr const char* kPackingHeight = "packingHeight";
    static constexpr const char* kPackingBorder = "packingBorder";

    typedef xgm::Signal<> UnwrapChangedSignal;

    virtual ~IUnwrap() = default;

    virtual bool IsAvailable() { return true; }
    virtual bool HasElementMode() { return true; }
    virtual int GetElementMode() = 0;
    virtual void SetElementMode(int nMode) = 0;
    virtual bool HasAlgorithm() { return true; }
    virtual int GetAlgorithm() = 0;
    virtual void SetAlgorithm(int nAlgorithm) = 0;
    virtual int GetPackingMode() = 0;
    virtual void SetPackingMode(int nMode) = 0;
    virtual float GetPackingWidth() = 0;
    virtual void SetPackingWidth(float fWidth) = 0;
    virtual float GetPackingHeight() = 0;
    virtual void SetPackingHeight(float fHeight) = 0;
    virtual float GetPackingBorder() = 0;
    virtual void SetPackingBorder(float fBorder) = 0;
    virtual void CommitParameterChanges() = 0;
    virtual void ResetParameters() = 0;

    UnwrapChangedSignal& GetUnwrapChangedSignal() { return m_UnwrapChangedSignal; }

protected:
    UnwrapChangedSignal m_UnwrapChangedSignal;
};

}  // namespace fc
