# cmake -DSCRIPT=<cmake/orlume_depfile.cmake> -DWORK=<scratch folder> -P depfile_paths_test.cmake
# The package's dependency-file step: relative paths become absolute under the
# folder omedia ran in (escaped like the rest of the file), absolute paths,
# escapes and line continuations stay as they are.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(expect_rebased base input expected)
  file(WRITE "${WORK}/in.d" "${input}")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DIN=${WORK}/in.d" "-DOUT=${WORK}/out.d" "-DBASE=${base}"
                          -P "${SCRIPT}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "orlume_depfile.cmake failed on: ${input}")
  endif()
  file(READ "${WORK}/out.d" got)
  if(NOT got STREQUAL expected)
    message(FATAL_ERROR "depfile\n${input}\nrebased on ${base} gave\n${got}\nexpected\n${expected}")
  endif()
endfunction()

# One project: the container (absolute, from --output-dir), the script and two artist files.
expect_rebased("/src/hero"
  "/bin/hero/hero.omdl: hero.oms art/hero.psk art/hero.psa\n"
  "/bin/hero/hero.omdl: /src/hero/hero.oms /src/hero/art/hero.psk /src/hero/art/hero.psa\n")
# Two projects, an escaped space in a relative and in an absolute path, a line continuation.
expect_rebased("/src/hero"
  "/bin/a.omdl: a.oms my\\ art/a.psk \\\n /data/shared\\ files/walk.psa\n/bin/b.omdl: b.oms ../common/b.md5mesh\n"
  "/bin/a.omdl: /src/hero/a.oms /src/hero/my\\ art/a.psk \\\n /data/shared\\ files/walk.psa\n/bin/b.omdl: /src/hero/b.oms /src/hero/../common/b.md5mesh\n")
# A source folder whose name needs escapes itself.
expect_rebased("/src/my game/#1 $x"
  "/bin/a.omdl: a.oms\n"
  "/bin/a.omdl: /src/my\\ game/\\#1\\ $$x/a.oms\n")
file(REMOVE_RECURSE "${WORK}")
