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

# The guard against unanswered modals runs its rows that must fail in a child built like every test program.
add_executable(app_modalguard_child ${CMAKE_CURRENT_LIST_DIR}/fixtures/modalguardchild.cpp)
target_link_libraries(app_modalguard_child PRIVATE orvex_app orvex_testsupport Qt5::Test Qt5::Widgets)
orvex_use_modal_guard(app_modalguard_child)
if(TARGET app_tst_modalguard)
  add_dependencies(app_tst_modalguard app_modalguard_child)
  target_compile_definitions(app_tst_modalguard PRIVATE ORVEX_MODAL_GUARD_CHILD="$<TARGET_FILE:app_modalguard_child>")
endif()

# The helpers a test starts end with it when it is killed: the test program killed is a child that starts them
# through the suite's support code.
add_executable(app_helper_child ${CMAKE_CURRENT_LIST_DIR}/fixtures/helperchild.cpp)
target_link_libraries(app_helper_child PRIVATE orvex_testsupport Qt5::Core)
if(TARGET app_tst_helperprocesses)
  add_dependencies(app_tst_helperprocesses app_helper_child)
  target_compile_definitions(app_tst_helperprocesses PRIVATE ORVEX_HELPER_CHILD="$<TARGET_FILE:app_helper_child>")
endif()
