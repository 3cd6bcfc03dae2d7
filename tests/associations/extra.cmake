# The first-run prompt's short-screen test runs at a scale of 1.5 by itself, and once more unscaled.
if(TARGET associations_tst_firstrunassociationdialogsmallscreen)
  add_test(NAME associations_tst_firstrunassociationdialogsmallscreen_unscaled
           COMMAND associations_tst_firstrunassociationdialogsmallscreen)
  set_tests_properties(associations_tst_firstrunassociationdialogsmallscreen_unscaled PROPERTIES
    LABELS associations
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;ORVEX_AUTOMATED_TEST=1;QT_LOGGING_RULES=qt.qpa.*=false;QTEST_FUNCTION_TIMEOUT=1200000;QT_SCALE_FACTOR=1")
endif()
