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
