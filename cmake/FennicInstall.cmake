# The install layout of the program (docs/install.md):
#   bin/fennic                      -> ../lib/fennic/Fennic (relative symlink)
#   lib/fennic/Fennic               the program
#   lib/fennic/lib*.so              the project's shared libraries it loads
#   lib/fennic/fennic/              the template of the user's folder tree
#   lib/fennic/resources/           the program's resources (slicer profiles)
#   share/applications, share/icons/hicolor, share/mime/packages,
#   share/metainfo, share/man/man1  the desktop files and the manual page
# The program finds its template and resources beside the real executable
# (Qt reads /proc/self/exe, so the symlink does not move that folder); the
# libraries are found through an "$ORIGIN" run path.

set(FENNIC_INSTALL_PROGRAM_DIR lib/fennic)

# The shared libraries of the project that TARGET loads, directly or through
# another of them, in OUT.
function(fennic_shared_link_closure target out)
  set(pending ${target})
  set(seen)
  set(shared)
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    set(links)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(values ${current} ${property})
      if(values)
        list(APPEND links ${values})
      endif()
    endforeach()
    foreach(link IN LISTS links)
      # $<LINK_ONLY:lib> and the like: the library inside.
      string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" link "${link}")
      if(NOT TARGET ${link})
        continue()
      endif()
      get_target_property(imported ${link} IMPORTED)
      get_target_property(aliased ${link} ALIASED_TARGET)
      if(aliased)
        set(link ${aliased})
      endif()
      if(imported OR link IN_LIST seen)
        continue()
      endif()
      get_target_property(type ${link} TYPE)
      if(type STREQUAL "SHARED_LIBRARY" AND NOT link IN_LIST shared)
        list(APPEND shared ${link})
      endif()
      list(APPEND pending ${link})
    endforeach()
  endwhile()
  set(${out} ${shared} PARENT_SCOPE)
endfunction()

# Installs PROGRAM (the Fennic target) and the shared libraries it loads
# under lib/fennic, with run paths relative to that folder, and bin/fennic.
function(fennic_install_program program)
  fennic_shared_link_closure(${program} libraries)
  # Only a module that loads others of the project gets a run path (one
  # without has no run path entry to rewrite, and giving it one would change
  # its link line in every build tree).
  foreach(module ${program} ${libraries})
    fennic_shared_link_closure(${module} loads)
    if(loads)
      set_target_properties(${module} PROPERTIES INSTALL_RPATH "$ORIGIN")
    endif()
  endforeach()
  install(TARGETS ${program} RUNTIME DESTINATION ${FENNIC_INSTALL_PROGRAM_DIR})
  if(libraries)
    install(TARGETS ${libraries} LIBRARY DESTINATION ${FENNIC_INSTALL_PROGRAM_DIR}
                                 RUNTIME DESTINATION ${FENNIC_INSTALL_PROGRAM_DIR})
  endif()
  get_target_property(name ${program} OUTPUT_NAME)
  if(NOT name)
    set(name ${program})
  endif()
  install(CODE "
    set(_fennic_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${_fennic_bin}\")
    file(REMOVE \"\${_fennic_bin}/fennic\")
    file(CREATE_LINK \"../${FENNIC_INSTALL_PROGRAM_DIR}/${name}\" \"\${_fennic_bin}/fennic\" SYMBOLIC)
    message(STATUS \"Installing: \${_fennic_bin}/fennic -> ../${FENNIC_INSTALL_PROGRAM_DIR}/${name}\")")
endfunction()
