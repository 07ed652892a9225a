# Undo records of surface edits: region replacements with their packed parts,
# vertex, face-group and orientation changes, transform sequences, change sets
# and the composite surface change.
list(APPEND XGM_SOURCES
  mesh/ISurfaceChangeRecord.cpp
  mesh/PackedMesh.cpp
  mesh/MeshChange.cpp
  mesh/VertexChange.cpp
  mesh/FaceGroupChange.cpp
  mesh/FlipNormalsChange.cpp
  mesh/MeshTransform.cpp
  mesh/MeshChangeSet.cpp
  mesh/SurfaceChange.cpp
)
# Headers: mesh/ISurfaceChangeRecord.h, mesh/PackedMesh.h, mesh/MeshChange.h,
# mesh/VertexChange.h, mesh/FaceGroupChange.h, mesh/FlipNormalsChange.h,
# mesh/MeshTransform.h, mesh/MeshChangeSet.h, mesh/SurfaceChange.h
