# orlume_add_model(<target> SCRIPT <file.oms> CONTAINER <file.omdl> DPM <file.dpm>
#                  [FRAMEGROUPS] [PREVIEW <file.png>])
#
# Compiles one model as part of the build: a target <target> (built by default)
# that runs
#   omedia -q --depfile ... --output-dir <binary folder> <file.oms>
# in the calling source folder, so the script names its artist files relative to
# the source folder and its container by bare name, then, in the binary folder,
#   omrf2dpm [--framegroups] <file.omdl> <file.dpm>
# which writes <file.dpm> and its .qh and .qc files, named after the DPM without
# its last extension (and <file.dpm>.framegroups); the side files keep their
# time stamps when their bytes do not change, so game code that includes the
# .qh is compiled again only when a frame number changed,
# and with PREVIEW
#   ompreview <file.dpm> -o <file.png>
# Every file the script's commands load is recorded in a dependency file, so
# editing an imported PSK, PSA or MD5 file rebuilds that model and nothing else.
# CONTAINER must be the container name the script's project writes. Two models
# of one build that would write the same file stop the configuration, naming
# both models and the file.

set(_ORLUME_MODELS_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(orlume_add_model target)
  cmake_parse_arguments(PARSE_ARGV 1 MODEL "FRAMEGROUPS" "SCRIPT;CONTAINER;DPM;PREVIEW" "")
  if(MODEL_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "orlume_add_model(${target}): unknown arguments ${MODEL_UNPARSED_ARGUMENTS}")
  endif()
  foreach(required SCRIPT CONTAINER DPM)
    if(NOT MODEL_${required})
      message(FATAL_ERROR "orlume_add_model(${target}): ${required} <file> is required")
    endif()
  endforeach()
  # The DPM and its side files go to the binary folder of the calling directory.
  if(MODEL_DPM MATCHES "/")
    message(FATAL_ERROR "orlume_add_model(${target}): DPM must be a file name without a folder: ${MODEL_DPM}")
  endif()
  if(TARGET OrlumeMedia::omedia)
    set(omedia OrlumeMedia::omedia)
    set(omrf2dpm OrlumeMedia::omrf2dpm)
  else()
    message(FATAL_ERROR "orlume_add_model(${target}): find_package(OrlumeMedia) first")
  endif()

  set(source_dir "${CMAKE_CURRENT_SOURCE_DIR}")
  set(binary_dir "${CMAKE_CURRENT_BINARY_DIR}")
  cmake_path(ABSOLUTE_PATH MODEL_SCRIPT BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE script)
  cmake_path(ABSOLUTE_PATH MODEL_CONTAINER BASE_DIRECTORY "${binary_dir}" OUTPUT_VARIABLE container)
  set(dpm "${binary_dir}/${MODEL_DPM}")
  # omrf2dpm's base name: the DPM's name without its last extension, or the
  # whole name when its only dot is the first character (".dpm").
  string(FIND "${MODEL_DPM}" "." last_dot REVERSE)
  if(last_dot GREATER 0)
    string(SUBSTRING "${MODEL_DPM}" 0 ${last_dot} side_base)
  else()
    set(side_base "${MODEL_DPM}")
  endif()

  # omedia writes the paths as its commands saw them, relative to the source
  # folder; the build tool reads relative paths against the binary folder, so
  # the second step rewrites them as absolute paths.
  set(raw_depfile "${container}.omedia.d")
  set(depfile "${container}.d")
  add_custom_command(OUTPUT "${container}"
    COMMAND ${omedia} -q --depfile "${raw_depfile}" --output-dir "${binary_dir}" "${MODEL_SCRIPT}"
    COMMAND "${CMAKE_COMMAND}" "-DIN=${raw_depfile}" "-DOUT=${depfile}" "-DBASE=${source_dir}"
            -P "${_ORLUME_MODELS_DIR}/orlume_depfile.cmake"
    MAIN_DEPENDENCY "${script}"
    DEPENDS "$<TARGET_FILE:${omedia}>"
    DEPFILE "${depfile}"
    WORKING_DIRECTORY "${source_dir}"
    COMMENT "Compiling model ${MODEL_SCRIPT}"
    VERBATIM)

  set(converter_options "")
  set(converter_outputs "${dpm}" "${binary_dir}/${side_base}.qh" "${binary_dir}/${side_base}.qc")
  if(MODEL_FRAMEGROUPS)
    _orlume_require_option(${omrf2dpm} --framegroups FRAMEGROUPS)
    list(APPEND converter_options --framegroups)
    list(APPEND converter_outputs "${dpm}.framegroups")
  endif()
  add_custom_command(OUTPUT ${converter_outputs}
    COMMAND ${omrf2dpm} ${converter_options} "${MODEL_CONTAINER}" "${MODEL_DPM}"
    DEPENDS "${container}" "$<TARGET_FILE:${omrf2dpm}>"
    WORKING_DIRECTORY "${binary_dir}"
    COMMENT "Converting ${MODEL_CONTAINER} to ${MODEL_DPM}"
    VERBATIM)
  set(outputs ${converter_outputs})

  if(MODEL_PREVIEW)
    if(NOT TARGET OrlumeMedia::ompreview)
      message(FATAL_ERROR "orlume_add_model(${target}): PREVIEW needs ompreview, which this OrlumeMedia package lacks")
    endif()
    cmake_path(ABSOLUTE_PATH MODEL_PREVIEW BASE_DIRECTORY "${binary_dir}" OUTPUT_VARIABLE preview)
    add_custom_command(OUTPUT "${preview}"
      COMMAND OrlumeMedia::ompreview "${MODEL_DPM}" -o "${preview}"
      DEPENDS "${dpm}" "$<TARGET_FILE:OrlumeMedia::ompreview>"
      WORKING_DIRECTORY "${binary_dir}"
      COMMENT "Drawing ${MODEL_DPM} into ${MODEL_PREVIEW}"
      VERBATIM)
    list(APPEND outputs "${preview}")
  endif()

  _orlume_claim_outputs(${target} "${container}" "${raw_depfile}" "${depfile}" ${outputs})
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

# Records <target> as the writer of each file, and stops the configuration when
# a file already has a writer: two models writing one file would replace each
# other's output, and the build tool would refuse the second rule only when it
# builds.
function(_orlume_claim_outputs target)
  foreach(file IN LISTS ARGN)
    get_property(writer GLOBAL PROPERTY "_ORLUME_OUTPUT_WRITER:${file}")
    if("${writer}" STREQUAL "${target}")
      message(FATAL_ERROR "orlume_add_model(${target}) would write ${file} twice")
    elseif(NOT "${writer}" STREQUAL "")
      message(FATAL_ERROR "orlume_add_model(${target}) would write ${file}, which orlume_add_model(${writer}) writes")
    endif()
    set_property(GLOBAL PROPERTY "_ORLUME_OUTPUT_WRITER:${file}" "${target}")
  endforeach()
endfunction()

# Fails at configure time when <program> does not list <option> in its --help,
# rather than at build time with an unknown-option error.
function(_orlume_require_option program option keyword)
  get_target_property(location ${program} LOCATION)
  execute_process(COMMAND "${location}" --help
    OUTPUT_VARIABLE help ERROR_VARIABLE help RESULT_VARIABLE ignored)
  string(FIND "${help}" "${option}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "orlume_add_model: ${keyword} needs ${option}, which ${location} does not offer")
  endif()
endfunction()
