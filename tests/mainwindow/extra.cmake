# The windowed-run test starts the built program.
if(TARGET mainwindow_tst_windowedrun AND TARGET Orvex)
  add_dependencies(mainwindow_tst_windowedrun Orvex)
endif()
# The real OCR engine in the window; it carries the end-to-end label so it can be run alone.
if(TARGET mainwindow_tst_mainwindowrecognitione2e)
  set_tests_properties(mainwindow_tst_mainwindowrecognitione2e PROPERTIES LABELS "mainwindow;ocr-e2e")
endif()
