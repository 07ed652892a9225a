# Vertex normals and curvature, mesh measures, one-ring weights and centroids,
# whole-mesh edits and group colours, shape generators and support struts.
list(APPEND XGM_SOURCES
  mesh_processing/MeshUtilsNormals.cpp
  mesh_processing/MeshUtilsMeasures.cpp
  mesh_processing/MeshUtilsWeights.cpp
  mesh_processing/MeshUtilsEdits.cpp
  mesh_processing/MeshGenerators.cpp
  mesh_processing/SupportStruts.cpp
)
# Headers: mesh_processing/MeshUtilsNormals.h, MeshUtilsMeasures.h, MeshUtilsWeights.h,
# MeshUtilsEdits.h (through MeshUtils.h),
# mesh_processing/MeshGenerators.h, mesh_processing/SupportStruts.h
