# What happens to the user's files when something fails, and files larger
# than 4 GiB. The large-file tests carry the label "large": the default test
# presets leave them out, the "large" preset runs them alone.
add_executable(tranko_reliability_tests
  e2e/faults_e2e_test.cpp
  e2e/large_file_e2e_test.cpp
)
target_link_libraries(tranko_reliability_tests PRIVATE tranko_test_support GTest::gtest_main)
add_dependencies(tranko_reliability_tests tranko)
gtest_discover_tests(tranko_reliability_tests
  TEST_FILTER "-LargeFile*"
  DISCOVERY_TIMEOUT 30)
gtest_discover_tests(tranko_reliability_tests
  TEST_FILTER "LargeFile*"
  DISCOVERY_TIMEOUT 30
  PROPERTIES LABELS large TIMEOUT 1800)
