# Build flags and the helpers that define programs, command plug-ins and fuzz
# targets. Every component folder uses these instead of add_executable or
# add_library for what it ships, so a new program or plug-in is installed and
# exported without a second list to keep in step.

# Outputs must be bit-exact across compilers and targets: never fuse a multiply
# and an add into one rounding. An INTERFACE target, so the flag travels with
# every library that links it and with the installed package
# (OrlumeMedia::bit_exact), where code that inlines the SDK's decoders needs it.
add_library(om_bit_exact INTERFACE)
target_compile_options(om_bit_exact INTERFACE -ffp-contract=off)
set_target_properties(om_bit_exact PROPERTIES EXPORT_NAME bit_exact)
add_library(om::bit_exact ALIAS om_bit_exact)
add_library(OrlumeMedia::bit_exact ALIAS om_bit_exact)
install(TARGETS om_bit_exact EXPORT OrlumeMediaTargets)

# Warnings are this project's own business: added to each target PRIVATE, never
# passed on to code that links our libraries. OM_WERROR (CI) makes them errors.
set(OM_WARNING_OPTIONS -Wall -Wextra)
if(OM_WERROR)
  list(APPEND OM_WARNING_OPTIONS -Werror)
endif()

# om_check_build_flags(): called once after every folder
# has been added. Every library and program of the tree must come from one of
# the helpers below, which link om_bit_exact (PUBLIC for libraries, so their
# users compile with it too) and add the warning options PRIVATE; a target
# defined with a bare add_library or add_executable is an error, so none can
# miss them.
function(om_check_build_flags)
  set(pending ${CMAKE_SOURCE_DIR})
  while(pending)
    list(POP_FRONT pending dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(target STREQUAL "om_bit_exact" OR type STREQUAL "UTILITY")
        continue()
      endif()
      if(type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
        set(options ${OM_WARNING_OPTIONS})
      else()
        get_target_property(links ${target} LINK_LIBRARIES)
        get_target_property(options ${target} COMPILE_OPTIONS)
      endif()
      set(complete ON)
      if(NOT "om_bit_exact" IN_LIST links)
        set(complete OFF)
      endif()
      foreach(option IN LISTS OM_WARNING_OPTIONS)
        if(NOT option IN_LIST options)
          set(complete OFF)
        endif()
      endforeach()
      if(complete)
        continue()
      endif()
      file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${dir})
      message(FATAL_ERROR "${target} (${folder}/) is not defined through om_add_library, om_add_tool, "
                          "om_add_plugin, om_add_fuzzer or om_add_gtest, so it misses om_bit_exact or the "
                          "warning options (cmake/om_targets.cmake)")
    endforeach()
  endwhile()
endfunction()

# om_add_tool(<name> SOURCES <files...> [LIBS <libs...>] [INTERNAL]): a program
# for the people who use the pipeline. Built into bin/, installed into
# <prefix>/bin and exported as the imported executable OrlumeMedia::<name> of
# the package (the same name works inside this tree, as an alias). An INTERNAL
# program (a benchmark's or the fuzz seeds' input generator) is only built into
# the build tree. Links om_bit_exact; the warning options PRIVATE.
function(om_add_tool name)
  cmake_parse_arguments(TOOL "INTERNAL" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TOOL_SOURCES)
    message(FATAL_ERROR "om_add_tool(${name}): no SOURCES")
  endif()
  add_executable(${name} ${TOOL_SOURCES})
  target_link_libraries(${name} PRIVATE om_bit_exact ${TOOL_LIBS})
  target_compile_options(${name} PRIVATE ${OM_WARNING_OPTIONS})
  if(NOT TOOL_INTERNAL)
    add_executable(OrlumeMedia::${name} ALIAS ${name})
    install(TARGETS ${name} EXPORT OrlumeMediaTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()

# om_add_plugin(<command> ENTRY <file> SOURCES <files...> [INTERNAL]): builds
# plugins/om_<command>.so. The command's code goes into the static library
# om_<command>_code, so tests and fuzz targets can call it without dlopen; the
# ENTRY file only defines OMCommand, the one symbol the shared object exports.
# A shipped plug-in is built with omedia and installed beside it; an INTERNAL one
# (test or benchmark commands) is only built into the build tree, and the tests
# that run it depend on it themselves. Both targets link om_bit_exact (the code
# library PUBLIC) and get the warning options PRIVATE.
function(om_add_plugin command)
  cmake_parse_arguments(PLUGIN "INTERNAL" "ENTRY" "SOURCES" ${ARGN})
  add_library(om_${command}_code STATIC ${PLUGIN_SOURCES})
  target_link_libraries(om_${command}_code PUBLIC om_bit_exact om_sdk)
  target_compile_options(om_${command}_code PRIVATE ${OM_WARNING_OPTIONS})
  set_target_properties(om_${command}_code PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  add_library(om_${command} MODULE ${PLUGIN_ENTRY})
  target_link_libraries(om_${command} PRIVATE om_bit_exact om_${command}_code)
  target_compile_options(om_${command} PRIVATE ${OM_WARNING_OPTIONS})
  target_link_options(om_${command} PRIVATE
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/plugins/sdk/plugin_exports.map)
  set_property(TARGET om_${command} APPEND PROPERTY
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/plugins/sdk/plugin_exports.map)
  set_target_properties(om_${command} PROPERTIES
    PREFIX "" OUTPUT_NAME om_${command}
    LIBRARY_OUTPUT_DIRECTORY ${OM_PLUGIN_DIR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(NOT PLUGIN_INTERNAL)
    add_dependencies(omedia om_${command})
    install(TARGETS om_${command} LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR}/plugins)
  endif()
endfunction()

# om_add_fuzzer(<name> SOURCES <files...> LIBS <libs...>): a libFuzzer target fuzz_<name>,
# built only with OM_FUZZ. Its regression corpus tests/data/fuzz/<name>/ (crashing
# inputs once fixed, and small seeds) is replayed as a CTest test. Links
# om_bit_exact; the warning options PRIVATE.
function(om_add_fuzzer name)
  if(NOT OM_FUZZ)
    return()
  endif()
  cmake_parse_arguments(FUZZ "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(fuzz_${name} ${FUZZ_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE om_bit_exact ${FUZZ_LIBS})
  target_compile_options(fuzz_${name} PRIVATE ${OM_WARNING_OPTIONS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_SOURCE_DIR}/tests/data/fuzz/${name})
  if(EXISTS ${corpus})
    add_test(NAME fuzz_${name}_regression COMMAND fuzz_${name} -runs=0 ${corpus})
  endif()
endfunction()

# om_require_listed(<folder> <listed subfolders...>): fails when a subfolder of
# <folder> holds a CMakeLists.txt but is not in the list, so a component added
# beside the others cannot be left out of the build unnoticed. The message
# names the file that keeps the list: the one that calls this function.
function(om_require_listed folder)
  file(GLOB present LIST_DIRECTORIES true RELATIVE ${folder} ${folder}/*)
  file(RELATIVE_PATH list_file ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_LIST_FILE})
  foreach(entry IN LISTS present)
    if(IS_DIRECTORY ${folder}/${entry} AND EXISTS ${folder}/${entry}/CMakeLists.txt
       AND NOT entry IN_LIST ARGN)
      file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${folder}/${entry})
      message(FATAL_ERROR "${shown}/CMakeLists.txt exists but ${shown} is not in the folder list of "
                          "${list_file}")
    endif()
  endforeach()
endfunction()

# om_require_components_listed(<components...> [NOT_COMPONENTS <folders...>]):
# the guard for the top-level component list. Every folder that holds a listed
# component (the source root, plugins/, tests/, ...) is checked, so a component
# folder added beside any of them must be listed too. NOT_COMPONENTS names
# folders with a CMakeLists.txt that are not part of this build (a separate
# project a test builds, say).
function(om_require_components_listed)
  cmake_parse_arguments(REQ "" "" "NOT_COMPONENTS" ${ARGN})
  set(known ${REQ_UNPARSED_ARGUMENTS} ${REQ_NOT_COMPONENTS})
  set(parents)
  foreach(component IN LISTS known)
    get_filename_component(parent ${component} DIRECTORY)
    list(APPEND parents "${parent}")
  endforeach()
  list(REMOVE_DUPLICATES parents)
  foreach(parent IN LISTS parents)
    set(listed)
    foreach(component IN LISTS known)
      get_filename_component(component_parent ${component} DIRECTORY)
      if(component_parent STREQUAL parent)
        get_filename_component(name ${component} NAME)
        list(APPEND listed ${name})
      endif()
    endforeach()
    if(parent STREQUAL "")
      om_require_listed(${CMAKE_SOURCE_DIR} ${listed})
    else()
      om_require_listed(${CMAKE_SOURCE_DIR}/${parent} ${listed})
    endif()
  endforeach()
endfunction()

# om_add_library(<name> [STATIC|INTERFACE|MODULE] [SOURCES <files...>]
#                [LIBS <libs...>] [PRIVATE_LIBS <libs...>]
#                [INCLUDE_DIRS <dirs...>] [HIDDEN]):
# a library of the tree whose headers sit in the calling folder (or in
# INCLUDE_DIRS, which then replace it). It links om_bit_exact (PUBLIC, or
# INTERFACE for a header-only library) and gets the warning options PRIVATE;
# LIBS are linked PUBLIC, PRIVATE_LIBS PRIVATE. HIDDEN builds it with hidden
# visibility, for code linked into command plug-ins. A MODULE is a loadable
# object of its own (no headers, no alias). An alias om::<name without the om_
# prefix> is added when the name carries that prefix.
function(om_add_library name)
  cmake_parse_arguments(LIB "STATIC;INTERFACE;MODULE;HIDDEN" "" "SOURCES;LIBS;PRIVATE_LIBS;INCLUDE_DIRS" ${ARGN})
  if(LIB_INCLUDE_DIRS)
    set(include_dirs ${LIB_INCLUDE_DIRS})
  else()
    set(include_dirs ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  list(TRANSFORM include_dirs PREPEND "$<BUILD_INTERFACE:")
  list(TRANSFORM include_dirs APPEND ">")
  if(LIB_INTERFACE)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${include_dirs})
    target_link_libraries(${name} INTERFACE om_bit_exact ${LIB_LIBS})
  else()
    if(NOT LIB_SOURCES)
      message(FATAL_ERROR "om_add_library(${name}): no SOURCES")
    endif()
    if(LIB_MODULE)
      add_library(${name} MODULE ${LIB_SOURCES})
      target_link_libraries(${name} PRIVATE om_bit_exact ${LIB_LIBS} ${LIB_PRIVATE_LIBS})
    else()
      add_library(${name} STATIC ${LIB_SOURCES})
      target_include_directories(${name} PUBLIC ${include_dirs})
      target_link_libraries(${name} PUBLIC om_bit_exact ${LIB_LIBS})
      if(LIB_PRIVATE_LIBS)
        target_link_libraries(${name} PRIVATE ${LIB_PRIVATE_LIBS})
      endif()
    endif()
    target_compile_options(${name} PRIVATE ${OM_WARNING_OPTIONS})
    if(LIB_HIDDEN)
      set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    endif()
  endif()
  if(name MATCHES "^om_(.+)$" AND NOT LIB_MODULE)
    add_library(om::${CMAKE_MATCH_1} ALIAS ${name})
  endif()
endfunction()

# om_add_gtest(<name> SOURCES <files...> [LIBS <libs...>] [DEPENDS <targets...>]
#              [INCLUDE_DIRS <dirs...>] [DISCOVERY_MODE <mode>]):
# a GoogleTest program, built only with OM_BUILD_TESTS, whose tests CTest finds.
# It links om_bit_exact and GoogleTest with its main and gets the warning
# options PRIVATE. DEPENDS names the programs and plug-ins its process tests
# run; INCLUDE_DIRS are its own (PRIVATE); DISCOVERY_MODE PRE_TEST lists the
# tests when CTest runs rather than after the build.
function(om_add_gtest name)
  if(NOT OM_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(TEST "" "DISCOVERY_MODE" "SOURCES;LIBS;DEPENDS;INCLUDE_DIRS" ${ARGN})
  add_executable(${name} ${TEST_SOURCES})
  target_link_libraries(${name} PRIVATE om_bit_exact GTest::gtest GTest::gtest_main ${TEST_LIBS})
  target_compile_options(${name} PRIVATE ${OM_WARNING_OPTIONS})
  if(TEST_INCLUDE_DIRS)
    target_include_directories(${name} PRIVATE ${TEST_INCLUDE_DIRS})
  endif()
  if(TEST_DEPENDS)
    add_dependencies(${name} ${TEST_DEPENDS})
  endif()
  if(TEST_DISCOVERY_MODE)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE ${TEST_DISCOVERY_MODE})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
