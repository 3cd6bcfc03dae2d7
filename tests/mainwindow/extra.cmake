# The windowed-run test starts the built program.
if(TARGET mainwindow_tst_windowedrun AND TARGET Orvex)
  add_dependencies(mainwindow_tst_windowedrun Orvex)
endif()
# The real OCR engine in the window; it carries the end-to-end label so it can be run alone.
if(TARGET mainwindow_tst_mainwindowrecognitione2e)
  set_tests_properties(mainwindow_tst_mainwindowrecognitione2e PROPERTIES LABELS "mainwindow;ocr-e2e")
endif()
# The update end to end: fixture bundles carry a build of the real program entry pointed at the test feed and
# the test build of the update program. Slow (two installs through the update program); labelled to run alone.
add_executable(mainwindow_update_fixture_application ${CMAKE_CURRENT_LIST_DIR}/fixtures/updatewindowapplication.cpp)
target_link_libraries(mainwindow_update_fixture_application PRIVATE orvex_mainwindow)
target_compile_definitions(mainwindow_update_fixture_application PRIVATE
  ORVEX_UPDATE_TEST_KEY_DIR="${ORVEX_UPDATE_TEST_KEY_DIR}")
if(TARGET mainwindow_tst_mainwindowupdatese2e)
  add_dependencies(mainwindow_tst_mainwindowupdatese2e mainwindow_update_fixture_application orvex_update_helper_test)
  target_compile_definitions(mainwindow_tst_mainwindowupdatese2e PRIVATE
    ORVEX_FIXTURE_WINDOW_APPLICATION="$<TARGET_FILE:mainwindow_update_fixture_application>"
    ORVEX_TEST_UPDATE_HELPER="$<TARGET_FILE:orvex_update_helper_test>")
  set_tests_properties(mainwindow_tst_mainwindowupdatese2e PROPERTIES LABELS "mainwindow;update-e2e")
endif()
foreach(name tst_mainwindowupdates tst_mainwindowupdatese2e)
  if(TARGET mainwindow_${name})
    target_compile_definitions(mainwindow_${name} PRIVATE ORVEX_UPDATE_TEST_KEY_DIR="${ORVEX_UPDATE_TEST_KEY_DIR}")
  endif()
endforeach()
