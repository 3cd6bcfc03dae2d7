# The windowed-run test starts the built program.
if(TARGET mainwindow_tst_windowedrun AND TARGET Orvex)
  add_dependencies(mainwindow_tst_windowedrun Orvex)
endif()
