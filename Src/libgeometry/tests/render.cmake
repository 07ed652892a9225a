# Drawing through the recording GL layer: primitives, face decomposition and
# the two mesh renderers. Needs no display.
fennic_add_gtest(xgm_render_tests LIBS xgm SOURCES
  GLDrawTest.cpp
  OctreeFaceDecompositionTest.cpp
  MeshRendererTest.cpp
)

# The one test that needs a display: drawing into a real Mesa context.
find_package(X11)
if(X11_FOUND)
  fennic_add_gtest(xgm_render_gl_tests LIBS xgm SOURCES
    RealGLContextTest.cpp
  )
  if(TARGET xgm_render_gl_tests)
    target_link_libraries(xgm_render_gl_tests PRIVATE OpenGL::GL ${X11_LIBRARIES})
  endif()
endif()
