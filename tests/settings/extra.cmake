# The settings dialog is tested on a real viewer window, which lives above the settings library.
if(TARGET settings_tst_settingsdialog)
  target_link_libraries(settings_tst_settingsdialog PRIVATE orvex_mainwindow)
endif()
if(TARGET settings_tst_settingsdialogsmallscreen)
  target_link_libraries(settings_tst_settingsdialogsmallscreen PRIVATE orvex_mainwindow)
endif()
