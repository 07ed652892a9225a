# Geometric queries and box sets, closed 3-D loops, 2-D polygons, surface
# picking, the text translation provider, the mesh's OBJ text and the mesh
# debug checks.
list(APPEND XGM_SOURCES
  geometry/GeometryQueries.cpp
  geometry/AxisBoxSet.cpp
  geometry/PolyLoop3.cpp
  geometry/Polygon2.cpp
  base/TranslationProvider.cpp
  mesh/SurfacePicking.cpp
  mesh/VFTriangleMeshOBJ.cpp
  mesh_processing/MeshDebug.cpp
)
# Headers: geometry/GeometryQueries.h, geometry/AxisBoxSet.h, geometry/IPolyCurve.h,
# geometry/PolyLoop3.h, geometry/Polygon2.h, geometry/ClosedContourSmoothing.h (internal),
# base/TranslationProvider.h, mesh/SurfacePicking.h, mesh_processing/MeshDebug.h
