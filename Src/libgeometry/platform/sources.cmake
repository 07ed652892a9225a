# The Windows-era platform stand-ins (debug output, debugger trap, legacy random
# numbers) and the OpenGL dispatch layer that every GL/GLU call of the library
# goes through, with its recording implementation for tests.
find_package(OpenGL REQUIRED)
list(APPEND XGM_PRIVATE_LIBS OpenGL::GL OpenGL::GLU)
list(APPEND XGM_SOURCES
  platform/DebugOutput.cpp
  platform/DebuggerBreak.cpp
  platform/GLApi.cpp
  platform/GLRecorder.cpp
)
