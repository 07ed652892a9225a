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
  # The Mesa driver keeps a few small allocations per context that it never
  # frees and that the leak checker cannot attribute (no frames), so leak
  # checking is off for this program only.
  fennic_add_gtest(xgm_render_gl_tests LIBS xgm ENVIRONMENT ASAN_OPTIONS=detect_leaks=0 SOURCES
    RealGLContextTest.cpp
  )
  if(TARGET xgm_render_gl_tests)
    target_link_libraries(xgm_render_gl_tests PRIVATE OpenGL::GL ${X11_LIBRARIES})
  endif()
endif()
