# The mesh record (store and restore of VFTriangleMesh) and the index tag map.
list(APPEND XGM_SOURCES
  mesh/VFTriangleMeshRecord.cpp
  mesh/IndexTagMap.cpp
)
# Headers: mesh/IndexTagMap.h (the record is declared in mesh/VFTriangleMesh.h)
