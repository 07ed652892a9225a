list(APPEND XGM_SOURCES
  mesh/IMesh.cpp
  mesh/VFTriangleMesh.cpp
  mesh/VFTriangleMeshQueries.cpp
  mesh/VFTriangleMeshAttributes.cpp
  mesh/VertexFunction.cpp
)
# Headers: mesh/IPointSet.h, mesh/IMesh.h, mesh/VFTriangleMesh.h,
# mesh/VertexAttribute.h, mesh/VertexFunction.h
