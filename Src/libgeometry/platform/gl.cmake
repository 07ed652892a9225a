# The OpenGL dispatch layer (every GL/GLU call of the library goes through it)
# and its recording implementation for tests.
find_package(OpenGL REQUIRED)
list(APPEND XGM_SOURCES
  platform/GLApi.cpp
  platform/GLRecorder.cpp
)
list(APPEND XGM_PRIVATE_LIBS OpenGL::GL OpenGL::GLU)
# Headers: platform/GLApi.h, platform/GLRecorder.h
