# The script lexer and token pool of the compiler (oxp_lexer, oxp_mem).
add_library(oxp_script STATIC
  ${CMAKE_CURRENT_LIST_DIR}/oxp_lexer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/oxp_mem.cpp)
target_include_directories(oxp_script PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_LIST_DIR}>)
target_link_libraries(oxp_script PUBLIC om_sdk)
add_library(om::oxp_script ALIAS oxp_script)

if(OM_BUILD_TESTS)
  include(${CMAKE_CURRENT_LIST_DIR}/tests/script_tests.cmake)
endif()
om_add_fuzzer(lexer SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/lexer_fuzzer.cpp LIBS oxp_script)
