# The test session (scripts/ctest-session.sh) started as from a desktop login keeps to its own folders: it runs
# a session of its own on a one-test folder, which takes a few seconds.
add_test(NAME session_ctestsessionfolders
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/ctest-session-folders.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(session_ctestsessionfolders PROPERTIES LABELS session TIMEOUT 120)
