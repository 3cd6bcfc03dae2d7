# The command-line tests run the built program.
foreach(t app_tst_programentry app_tst_startuptrace)
  if(TARGET ${t} AND TARGET Orvex)
    add_dependencies(${t} Orvex)
  endif()
endforeach()

# The keyring test asks the Secret Service over D-Bus itself, to see that the secret really went there.
if(TARGET app_tst_secretstorekeyring)
  target_link_libraries(app_tst_secretstorekeyring PRIVATE Qt5::DBus)
  set_property(TEST app_tst_secretstorekeyring APPEND PROPERTY LABELS keyring)
endif()
# The locked-keyring test runs a session bus and a keyring of its own, which it locks.
if(TARGET app_tst_secretstorelocked)
  target_link_libraries(app_tst_secretstorelocked PRIVATE Qt5::DBus)
  set_property(TEST app_tst_secretstorelocked APPEND PROPERTY LABELS keyring)
endif()

# Only read by ORVEX_TSAN builds: see tsan.supp for why.
foreach(t app_tst_mediaexportcontroller app_tst_programentry app_tst_startuptrace app_tst_secretstore
        app_tst_secretstorekeyring app_tst_secretstorelocked)
  if(TARGET ${t})
    set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT "TSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/tsan.supp")
  endif()
endforeach()
