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

# Qt 5 is not built with ThreadSanitizer; its pool hand-overs (export jobs, file dialogs, the program's own
# recognition run) go through futexes the sanitizer cannot see. Only read by ORVEX_TSAN builds.
foreach(t app_tst_mediaexportcontroller app_tst_programentry app_tst_startuptrace)
  if(TARGET ${t})
    set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/ocr/tsan.supp")
  endif()
endforeach()
