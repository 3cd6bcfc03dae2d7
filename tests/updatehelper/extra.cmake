include(${CMAKE_CURRENT_LIST_DIR}/updatetestkey.cmake)

file(GLOB updatehelper_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tst_*.cpp)
foreach(source IN LISTS updatehelper_tests)
  get_filename_component(name ${source} NAME_WE)
  orvex_use_update_test_key(updatehelper_${name})
endforeach()

# The bundle checks also judge the application folder this build made, seal included.
if(TARGET updatehelper_tst_bundlechecks AND TARGET orvex_bundle_seal)
  add_dependencies(updatehelper_tst_bundlechecks orvex_bundle_seal)
  target_compile_definitions(updatehelper_tst_bundlechecks PRIVATE ORVEX_BUILT_BUNDLE_SEALED=1)
endif()

# The test build of the update program: the same entry compiled with the test key, able to shorten its waits and
# to stop itself at a named step. Named like the real one so that fixture bundles carry it in Contents/Helpers.
file(READ ${ORVEX_UPDATE_TEST_KEY_DIR}/public.b64 orvex_update_test_key)
string(STRIP "${orvex_update_test_key}" orvex_update_test_key)
add_executable(orvex_update_helper_test ${CMAKE_SOURCE_DIR}/updatehelper/main.cpp)
target_link_libraries(orvex_update_helper_test PRIVATE orvex_updatehelper)
target_compile_definitions(orvex_update_helper_test PRIVATE
  ORVEX_UPDATE_HELPER_TEST_BUILD=1 ORVEX_UPDATE_HELPER_TEST_KEY="${orvex_update_test_key}")
set_target_properties(orvex_update_helper_test PROPERTIES
  OUTPUT_NAME OrvexUpdateHelper RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-update-helper)
# A copy that another user of a shared install starts; fixture bundles carry it beside the stand-in application.
add_executable(updatehelper_shared_copy ${CMAKE_CURRENT_LIST_DIR}/fixtures/sharedcopy.cpp)
target_link_libraries(updatehelper_shared_copy PRIVATE orvex_updatehelper)
foreach(target updatehelper_tst_updateprogram updatehelper_tst_updaterecovery)
  if(TARGET ${target})
    add_dependencies(${target} orvex_update_helper_test updates_fixture_application updatehelper_shared_copy)
    target_compile_definitions(${target} PRIVATE
      ORVEX_TEST_UPDATE_HELPER="$<TARGET_FILE:orvex_update_helper_test>"
      ORVEX_FIXTURE_APPLICATION="$<TARGET_FILE:updates_fixture_application>"
      ORVEX_SHARED_COPY="$<TARGET_FILE:updatehelper_shared_copy>")
  endif()
endforeach()
if(TARGET updatehelper_tst_runlock)
  add_dependencies(updatehelper_tst_runlock updatehelper_shared_copy)
  target_compile_definitions(updatehelper_tst_runlock PRIVATE ORVEX_SHARED_COPY="$<TARGET_FILE:updatehelper_shared_copy>")
endif()
