# The distributor's README steps carried out on 127.0.0.1, from a signing key to an installed update. It builds
# a copy of the source twice in its own folder (release-e2e in the build folder, kept between runs), so it is
# slow the first time; it carries the "slow" label so it can be left out or run alone.
if(TARGET Orvex AND TARGET OrvexUpdateHelper AND TARGET orvex-seal)
  add_test(NAME release_distributorreadme
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/distributor-release.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  set_tests_properties(release_distributorreadme PROPERTIES
    LABELS "release;slow"
    TIMEOUT 3600
    PROCESSORS 3
    SKIP_RETURN_CODE 77
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;ORVEX_AUTOMATED_TEST=1;QT_LOGGING_RULES=qt.qpa.*=false")
endif()
