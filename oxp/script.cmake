# The script lexer and token pool of the compiler (oxp_lexer, oxp_mem).
om_add_library(oxp_script
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/oxp_lexer.cpp ${CMAKE_CURRENT_LIST_DIR}/oxp_mem.cpp
  LIBS om_sdk
  INCLUDE_DIRS ${CMAKE_CURRENT_LIST_DIR})
add_library(om::oxp_script ALIAS oxp_script)

if(OM_BUILD_TESTS)
  include(${CMAKE_CURRENT_LIST_DIR}/tests/script_tests.cmake)
endif()
om_add_fuzzer(lexer SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/lexer_fuzzer.cpp LIBS oxp_script)
