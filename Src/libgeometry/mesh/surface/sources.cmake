# The editable surface with its archive and target query, material sets with
# their undo record, patch topology and surface picking.
list(APPEND XGM_SOURCES
  mesh/surface/GSurface.cpp
  mesh/surface/GSurfaceArchive.cpp
  mesh/surface/GSurfaceTargetWrapper.cpp
  mesh/surface/PlaneSpatialTarget.cpp
  mesh/surface/MaterialSet.cpp
  mesh/surface/MaterialSetChange.cpp
  mesh/surface/PatchTopology.cpp
  mesh/surface/SurfacePicking.cpp
)
