# Helpers internal to the mesh folders.
list(APPEND XGM_SOURCES
  mesh/detail/MeshFileReaderCommon.cpp
)
