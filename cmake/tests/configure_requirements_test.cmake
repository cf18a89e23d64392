# Run with cmake -P: configures the tree afresh with one requirement hidden at
# a time and expects configure to fail naming the Debian package.
#   -DOM_SOURCE_DIR=<tree> -DOM_SCRATCH_DIR=<folder> -DOM_GENERATOR=<generator>

# Each case: a name, the package the message must name, then the cache
# settings that hide the requirement, separated by '|'.
set(cases
    "stb|libstb-dev|-DCMAKE_FIND_ROOT_PATH=${OM_SCRATCH_DIR}/empty_root|-DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY"
    "png|libpng-dev|-DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON"
    "simdjson|libsimdjson-dev|-DCMAKE_DISABLE_FIND_PACKAGE_simdjson=ON"
    "meshoptimizer|libmeshoptimizer-dev|-DCMAKE_DISABLE_FIND_PACKAGE_meshoptimizer=ON"
    "gtest|libgtest-dev libgmock-dev|-DOM_BUILD_TESTS=ON|-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON")

set(failures "")
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 package)
  list(SUBLIST fields 2 -1 settings)
  set(binary ${OM_SCRATCH_DIR}/${name})
  file(REMOVE_RECURSE ${binary})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${OM_SOURCE_DIR} -B ${binary} -G ${OM_GENERATOR} ${settings}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(text "${out}${err}")
  string(REGEX MATCH "apt-get install -y [^\n]*${package}" named "${text}")
  if(status EQUAL 0)
    string(APPEND failures "${name}: configure succeeded\n")
  elseif(NOT named)
    string(APPEND failures "${name}: the message does not say apt-get install -y ${package}:\n${text}\n")
  endif()
  file(REMOVE_RECURSE ${binary})
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
