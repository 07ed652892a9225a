# UV layer meshes with the mirroring of base-mesh edge edits onto them, and the
# polygon table of a mesh.
list(APPEND XGM_SOURCES
  mesh/UVLayerMesh.cpp
  mesh/UVLayerEditMirror.cpp
  mesh/MeshPolygons.cpp
)
# Headers: mesh/IUVSource.h, mesh/UVLayerMesh.h, mesh/UVLayerEditMirror.h,
# mesh/MeshPolygons.h
