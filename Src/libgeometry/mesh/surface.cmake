# The editable surface with its archive and target query, the material set,
# the patch topology shell and the UV layer sub-mesh extraction.
list(APPEND XGM_SOURCES
  mesh/GSurface.cpp
  mesh/GSurfaceArchive.cpp
  mesh/GSurfaceTargetWrapper.cpp
  mesh/PatchTopology.cpp
  mesh_processing/UVLayerMeshUtils.cpp
)
# Headers: mesh/GSurface.h, mesh/GSurfaceTargetWrapper.h, mesh/ISpatialTargetQuery.h,
# mesh/MaterialSet.h, mesh/PatchTopology.h, mesh_processing/UVLayerMeshUtils.h
