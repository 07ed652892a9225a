# The Wm4 distance and intersection queries, the orthogonal plane fit, hulls
# and the 3-D Delaunay tetrahedralisation (the value types are header-only).
list(APPEND XGM_SOURCES
  wm4/Wm4ApprFits3.cpp
  wm4/Wm4ApprPlaneFit3.cpp
  wm4/Wm4ConvexHull2.cpp
  wm4/Wm4ConvexHull3.cpp
  wm4/Wm4Delaunay3.cpp
  wm4/Wm4MinBox2.cpp
  wm4/Wm4DistLine3Circle3.cpp
  wm4/Wm4DistLine3Ray3.cpp
  wm4/Wm4DistRay3Box3.cpp
  wm4/Wm4DistRay3Triangle3.cpp
  wm4/Wm4DistSegment3Box3.cpp
  wm4/Wm4DistSegment3Segment3.cpp
  wm4/Wm4DistSegment3Triangle3.cpp
  wm4/Wm4DistTriangle3Triangle3.cpp
  wm4/Wm4DistVector2Segment2.cpp
  wm4/Wm4DistVector3Circle3.cpp
  wm4/Wm4DistVector3Segment3.cpp
  wm4/Wm4DistVector3Triangle3.cpp
  wm4/Wm4IntrRay2Ray2.cpp
  wm4/Wm4IntrRay3Sphere3.cpp
  wm4/Wm4IntrRay3Triangle3.cpp
  wm4/Wm4IntrTriangle3Triangle3.cpp
)
