# Face selections (painting, growth, regions, geodesic distance, curves,
# drawing) and the id-set mesh selection.
list(APPEND XGM_SOURCES
  mesh/selection/LaplacianSmootherRegion.cpp
  mesh/selection/MeshSelection.cpp
  mesh/selection/SurfaceAreaSelection.cpp
  mesh/selection/SurfaceAreaSelectionCurves.cpp
  mesh/selection/SurfaceAreaSelectionDraw.cpp
  mesh/selection/SurfaceAreaSelectionGeodesic.cpp
  mesh/selection/SurfaceAreaSelectionGrowth.cpp
)
