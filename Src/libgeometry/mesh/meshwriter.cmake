# Mesh file writing: the writer with its export transforms and dispatch, and
# the STL, OBJ with MTL and PLY writers.
list(APPEND XGM_SOURCES
  mesh/MeshFileWriter.cpp
  mesh/MeshFileWriterSTL.cpp
  mesh/MeshFileWriterOBJ.cpp
  mesh/MeshFileWriterPLY.cpp
)
# Headers: mesh/MeshFileWriter.h
