# Images: the picture type, its undo record, the atlas packer, the compressor
# interface and the batch front end for image files.
list(APPEND XGM_SOURCES
  image/Image.cpp
  image/ImageChange.cpp
  image/ImagePacker.cpp
  image/ImageIO.cpp
)
# Headers: image/Image.h, image/ImageChange.h, image/ImagePacker.h,
# image/ImageIO.h, image/ICompressor.h
