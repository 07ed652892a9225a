# Vector utilities, frames and transforms, geometric queries and box sets,
# closed 3-D loops, 2-D polygons, immediate-mode drawing, the geometry buffer and
# the brush falloff stamps, the stamp placements (translated, at several
# points, mirrored) and the image-textured UV stamp.
list(APPEND XGM_SOURCES
  geometry/AxisBoxSet.cpp
  geometry/Circle.cpp
  geometry/FalloffStamps.cpp
  geometry/Frame2.cpp
  geometry/Frame3.cpp
  geometry/GLDraw.cpp
  geometry/GeometryBuffer.cpp
  geometry/GeometryQueries.cpp
  geometry/GenericLinearFunctions.cpp
  geometry/MirroredStamp3D.cpp
  geometry/MultiTransformStamp3D.cpp
  geometry/PolyLine3.cpp
  geometry/PolyLoop3.cpp
  geometry/Polygon2.cpp
  geometry/TexturedStampUV.cpp
  geometry/TransformedStamp3D.cpp
  geometry/Vec4Functions.cpp
  geometry/VectorUtil.cpp
  geometry/XForm3.cpp
)
