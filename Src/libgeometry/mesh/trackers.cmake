# Change trackers: the mesh change tracker (region-replacement records from
# scattered edits) and the vertex change tracker (per-vertex records).
list(APPEND XGM_SOURCES
  mesh/MeshChangeTracker.cpp
  mesh/VertexChangeTracker.cpp
)
# Headers: mesh/MeshChangeTracker.h, mesh/VertexChangeTracker.h
