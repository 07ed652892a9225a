# Mesh file reading: formats and the I/O base, the reader and surface
# building, the STL reader with its mesh building and clean-up; the progress
# monitor that long operations report to.
list(APPEND XGM_SOURCES
  base/ProgressMonitor.cpp
  mesh/MeshIO.cpp
  mesh/MeshFileReader.cpp
  mesh/MeshFileReaderSTL.cpp
  mesh/ParsedMesh.cpp
  mesh/STLMeshBuilder.cpp
  mesh/STLCleanup.cpp
  mesh/VFTriangleMeshOpenEdges.cpp
)
# Headers: base/ProgressMonitor.h, mesh/MeshIO.h, mesh/MeshFileReader.h,
# mesh/ParsedMesh.h, mesh/STLMeshBuilder.h, mesh/STLCleanup.h
