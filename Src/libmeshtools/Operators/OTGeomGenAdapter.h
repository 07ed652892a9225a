#pragma once
// The support generator's geometry sink for an overhang tracker: every
// finished support mesh goes to the tracker's AppendSupportGeometry.

#include <memory>

#include "fabrication/ISupportGeometryGenerator.h"

namespace xgm {

class OverhangTracker;

class OTGeomGenAdapter : public ISupportGeometryGenerator
{
public:
    explicit OTGeomGenAdapter(OverhangTracker* pTracker) : m_pTracker(pTracker) {}
    bool GenerateGeometry(const VFTriangleMesh& mesh, std::shared_ptr<SurfaceChange> pChange,
                          int& nGroupID) override;
    ~OTGeomGenAdapter() override;

    OverhangTracker* m_pTracker;
};

}  // namespace xgm
