# The face selection: set operations, queries and text form, topological
# growth and regions, distance selection, curve selection and drawing.
list(APPEND XGM_SOURCES
  mesh/SurfaceAreaSelection.cpp
  mesh/SurfaceAreaSelectionGrowth.cpp
  mesh/SurfaceAreaSelectionGeodesic.cpp
  mesh/SurfaceAreaSelectionCurves.cpp
  mesh/SurfaceAreaSelectionDraw.cpp
)
# Headers: mesh/SurfaceAreaSelection.h
