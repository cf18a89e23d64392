# Unit tests of the script lexer and the token pool.
om_add_gtest(oxp_script_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/lexer_test.cpp ${CMAKE_CURRENT_LIST_DIR}/pool_test.cpp
  LIBS oxp_script)
