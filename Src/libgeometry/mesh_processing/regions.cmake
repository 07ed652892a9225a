# Region borders and surroundings, region split, small-defect clean-up and
# short-edge merging over VFTriangleMesh.
list(APPEND XGM_SOURCES
  mesh_processing/MeshUtilsROI.cpp
  mesh_processing/MeshUtilsRegionRings.cpp
  mesh_processing/MeshUtilsRegionSplit.cpp
  mesh_processing/MeshUtilsCleanup.cpp
  mesh_processing/MeshUtilsMerge.cpp
)
# Headers: mesh_processing/MeshUtilsROI.h, MeshUtilsRegionRings.h,
# MeshUtilsRegionSplit.h, MeshUtilsCleanup.h, MeshUtilsMerge.h
