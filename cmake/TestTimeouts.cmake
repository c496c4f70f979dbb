# vexilo_require_test_timeouts(): fails the configuration when a test added
# with add_test in the current directory has no TIMEOUT, so a hang fails
# fast instead of holding ctest for its default 1500 s. Tests found by
# gtest_discover_tests get theirs from vexilo_test(). Call it at the end of
# every CMakeLists.txt that adds tests.
function(vexilo_require_test_timeouts)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(t IN LISTS tests)
    get_test_property(${t} TIMEOUT timeout)
    if(NOT timeout)
      message(FATAL_ERROR "test ${t} has no TIMEOUT: set one that fits it")
    endif()
  endforeach()
endfunction()
