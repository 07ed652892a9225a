# Mesh file writers of the export-only formats: COLLADA, AMF, VRML and TetGen
# surface meshes, with their shared text output.
list(APPEND XGM_SOURCES
  mesh/MeshFileWriterCOLLADA.cpp
  mesh/MeshFileWriterAMF.cpp
  mesh/MeshFileWriterVRML.cpp
  mesh/MeshFileWriterTetGen.cpp
)
# Headers: mesh/MeshWriterTextFile.h (internal to the writers)
