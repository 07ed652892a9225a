# Images, their undo record, the atlas packer and the image-file front end.
list(APPEND XGM_SOURCES
  image/Image.cpp
  image/ImageChange.cpp
  image/ImageIO.cpp
  image/ImagePacker.cpp
  image/ImplicitPolygonizer.cpp
  image/PPMImageReadWrite.cpp
  image/SurfaceUVPatchSampler.cpp
)
