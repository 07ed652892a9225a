# Mesh file readers of the text and XML formats: OBJ with its MTL material
# files, PLY (ASCII and binary), OFF and AMF, and the helpers they share.
list(APPEND XGM_SOURCES
  mesh/MeshFileReaderCommon.cpp
  mesh/MeshFileReaderOBJ.cpp
  mesh/MeshFileReaderPLY.cpp
  mesh/MeshFileReaderOFF.cpp
  mesh/MeshFileReaderAMF.cpp
)
# Headers: mesh/MeshFileReaderCommon.h (internal to the readers), mesh/OBJParse.h
