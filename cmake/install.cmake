# Install layout: the programs in <prefix>/bin and the command plug-ins in
# <prefix>/bin/plugins, beside omedia, which looks for them in its own
# directory (through /proc/self/exe when it is started through PATH).
# Test-only and benchmark-only plug-ins are not installed.
include(GNUInstallDirs)

set(OM_INSTALL_PROGRAMS omedia omrf2dpm omdump ompreview)
set(OM_INSTALL_PLUGINS
  om_importpsk om_importpsa om_importmd5mesh om_importmd5anim
  om_importbinary om_normals om_tangentvectors)

foreach(program ${OM_INSTALL_PROGRAMS})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

foreach(plugin ${OM_INSTALL_PLUGINS})
  if(TARGET ${plugin})
    install(TARGETS ${plugin} LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR}/plugins)
  endif()
endforeach()

install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR} OPTIONAL)
install(FILES ${CMAKE_SOURCE_DIR}/examples/example.oms DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples OPTIONAL)
