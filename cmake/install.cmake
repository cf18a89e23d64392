# Install layout: the programs in <prefix>/bin and the command plug-ins in
# <prefix>/bin/plugins, beside omedia, which looks for them in its own
# directory (through /proc/self/exe when it is started through PATH). The
# programs (om_add_tool) and the shipped plug-ins (om_add_plugin) install
# themselves; test-only and benchmark-only plug-ins are not installed.
#
# The CMake package under <prefix>/lib/cmake/OrlumeMedia: a game project calls
# find_package(OrlumeMedia CONFIG REQUIRED) and gets the programs as imported
# executables (OrlumeMedia::omedia, ...), OrlumeMedia::bit_exact and
# OrlumeMedia::sdk, and orlume_add_model() to compile its models in its build.
include(CMakePackageConfigHelpers)

set(OM_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/OrlumeMedia)
install(EXPORT OrlumeMediaTargets NAMESPACE OrlumeMedia:: DESTINATION ${OM_PACKAGE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/OrlumeMediaConfig.cmake.in
  ${CMAKE_BINARY_DIR}/cmake/OrlumeMediaConfig.cmake
  INSTALL_DESTINATION ${OM_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/OrlumeMediaConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_BINARY_DIR}/cmake/OrlumeMediaConfig.cmake
  ${CMAKE_BINARY_DIR}/cmake/OrlumeMediaConfigVersion.cmake
  ${CMAKE_SOURCE_DIR}/cmake/OrlumeMediaModels.cmake
  ${CMAKE_SOURCE_DIR}/cmake/orlume_depfile.cmake
  DESTINATION ${OM_PACKAGE_DIR})

install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/examples/example.oms DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
