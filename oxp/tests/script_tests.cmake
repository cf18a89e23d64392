# Unit tests of the script lexer and the token pool.
add_executable(oxp_script_tests
  ${CMAKE_CURRENT_LIST_DIR}/lexer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pool_test.cpp)
target_link_libraries(oxp_script_tests PRIVATE oxp_script GTest::gtest GTest::gtest_main)
gtest_discover_tests(oxp_script_tests)
