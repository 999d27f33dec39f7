# The shipped examples and the manual page.

add_executable(tranko_examples_tests e2e/examples_e2e_test.cpp)
target_link_libraries(tranko_examples_tests PRIVATE tranko_test_support GTest::gtest_main)
add_dependencies(tranko_examples_tests tranko)
gtest_discover_tests(tranko_examples_tests DISCOVERY_TIMEOUT 30)

# The manual page must format without a single warning. Each checker is used
# when it is installed.
find_program(TRANKO_GROFF groff)
if(TRANKO_GROFF)
  add_test(NAME man_page_groff_lint
           COMMAND ${TRANKO_GROFF} -man -ww -z ${PROJECT_SOURCE_DIR}/docs/tranko.1)
  set_tests_properties(man_page_groff_lint PROPERTIES FAIL_REGULAR_EXPRESSION "warning;error")
endif()
find_program(TRANKO_MANDOC mandoc)
if(TRANKO_MANDOC)
  # Exits with a non-zero status on any warning.
  add_test(NAME man_page_mandoc_lint
           COMMAND ${TRANKO_MANDOC} -Tlint -W warning ${PROJECT_SOURCE_DIR}/docs/tranko.1)
endif()
if(NOT TRANKO_GROFF AND NOT TRANKO_MANDOC)
  message(STATUS "Neither groff nor mandoc found: the manual page is not checked")
endif()
