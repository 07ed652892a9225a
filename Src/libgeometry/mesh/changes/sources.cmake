# Undo records of surface edits: region replacements with their packed parts,
# vertex, face-group, tag and orientation changes, transforms, change sets and
# the composite surface change; the vertex change tracker, and the record
# building of the mesh change tracker.
list(APPEND XGM_SOURCES
  mesh/changes/FaceGroupChange.cpp
  mesh/changes/FlipNormalsChange.cpp
  mesh/changes/ISurfaceChangeRecord.cpp
  mesh/changes/MaterialSetMadeChange.cpp
  mesh/changes/IndexTagMapChange.cpp
  mesh/changes/MeshChange.cpp
  mesh/changes/MeshChangeSet.cpp
  mesh/changes/MeshChangeTrackerRecords.cpp
  mesh/changes/MeshTransform.cpp
  mesh/changes/PackedMesh.cpp
  mesh/changes/SurfaceChange.cpp
  mesh/changes/VertexChange.cpp
  mesh/changes/VertexChangeTracker.cpp
)
