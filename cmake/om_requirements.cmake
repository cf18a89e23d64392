# What the build needs from the system, checked when the build is configured:
# a missing piece stops configure with the Debian package that provides it,
# all of them in one message, instead of a compile or link error later. The
# compiler, CMake and Ninja are checked by CMake itself.
#
# Sets OM_STB_INCLUDE_DIR (the folder holding stb/stb_easy_font.h).

set(om_missing_lines "")
set(om_missing_packages "")
macro(om_missing what packages)
  string(REPLACE ";" " " om_shown "${packages}")
  string(APPEND om_missing_lines "  ${what}: ${om_shown}\n")
  list(APPEND om_missing_packages ${packages})
endmacro()

# ompreview writes its pictures as PNG and draws its labels with the
# public-domain stb_easy_font header.
find_package(PNG QUIET)
if(NOT PNG_FOUND)
  om_missing("libpng (ompreview writes PNG pictures)" "libpng-dev")
endif()
find_path(OM_STB_INCLUDE_DIR stb/stb_easy_font.h DOC "Folder holding stb/stb_easy_font.h (Debian: libstb-dev)")
if(NOT OM_STB_INCLUDE_DIR)
  om_missing("stb/stb_easy_font.h (ompreview's label font)" "libstb-dev")
endif()
# importgltf parses JSON with simdjson.
find_package(simdjson QUIET)
if(NOT simdjson_FOUND)
  om_missing("simdjson (importgltf reads glTF's JSON)" "libsimdjson-dev")
endif()
# importgltf decodes meshopt-compressed buffer views with meshoptimizer.
find_package(meshoptimizer QUIET)
if(NOT meshoptimizer_FOUND)
  om_missing("meshoptimizer (importgltf decodes compressed glTF buffer views)" "libmeshoptimizer-dev")
endif()
find_package(Threads QUIET)
if(NOT Threads_FOUND)
  om_missing("POSIX threads (omrf2dpm samples frames on several threads)" "libc6-dev")
endif()
if(OM_BUILD_TESTS)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    om_missing("GoogleTest (OM_BUILD_TESTS=ON)" "libgtest-dev;libgmock-dev")
  endif()
endif()

if(om_missing_lines)
  list(REMOVE_DUPLICATES om_missing_packages)
  list(JOIN om_missing_packages " " om_install_list)
  set(om_hint "")
  if(OM_BUILD_TESTS AND NOT GTest_FOUND)
    set(om_hint "Or configure with -DOM_BUILD_TESTS=OFF to build without the tests.\n")
  endif()
  message(FATAL_ERROR "The build needs what this system lacks (what: Debian package):\n${om_missing_lines}"
                      "On Debian:\n  apt-get install -y ${om_install_list}\n${om_hint}")
endif()

if(OM_BUILD_TESTS)
  # Configure names what is missing: each case hides one requirement from a
  # fresh configure of this tree and expects its package in the message.
  add_test(NAME configure_names_missing_packages
           COMMAND ${CMAKE_COMMAND} -DOM_SOURCE_DIR=${CMAKE_SOURCE_DIR}
                   -DOM_SCRATCH_DIR=${CMAKE_BINARY_DIR}/configure_requirements_test
                   -DOM_GENERATOR=${CMAKE_GENERATOR}
                   -P ${CMAKE_SOURCE_DIR}/cmake/tests/configure_requirements_test.cmake)
  # The README's two commands begin by installing these packages on Debian.
  add_test(NAME readme_commands_install_what_they_need
           COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/tests/readme_commands_test.sh ${CMAKE_SOURCE_DIR})
endif()
