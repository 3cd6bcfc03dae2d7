include(${CMAKE_CURRENT_LIST_DIR}/../updatehelper/updatetestkey.cmake)

file(GLOB updates_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tst_*.cpp)
foreach(source IN LISTS updates_tests)
  get_filename_component(name ${source} NAME_WE)
  orvex_use_update_test_key(updates_${name})
endforeach()

# Two small programs that fixture bundles carry: a stand-in for the update program that answers the hand-over
# as told and records how it was started, and a stand-in application that acknowledges its launch.
add_executable(updates_handshake_program ${CMAKE_CURRENT_LIST_DIR}/fixtures/handshakeprogram.cpp)
target_link_libraries(updates_handshake_program PRIVATE Qt5::Core)
add_executable(updates_fixture_application ${CMAKE_CURRENT_LIST_DIR}/fixtures/fixtureapplication.cpp)
target_link_libraries(updates_fixture_application PRIVATE orvex_updates)
if(TARGET updates_tst_macupdateinstaller)
  add_dependencies(updates_tst_macupdateinstaller updates_handshake_program updates_fixture_application)
  target_compile_definitions(updates_tst_macupdateinstaller PRIVATE
    ORVEX_HANDSHAKE_PROGRAM="$<TARGET_FILE:updates_handshake_program>"
    ORVEX_FIXTURE_APPLICATION="$<TARGET_FILE:updates_fixture_application>")
endif()
if(TARGET updates_tst_updateinstall)
  add_dependencies(updates_tst_updateinstall updates_handshake_program)
  target_compile_definitions(updates_tst_updateinstall PRIVATE
    ORVEX_HANDSHAKE_PROGRAM="$<TARGET_FILE:updates_handshake_program>")
endif()

# A second copy of the application on a shared update cache, for the tests of the cache's single owner.
add_executable(updates_cache_instance ${CMAKE_CURRENT_LIST_DIR}/fixtures/cacheinstance.cpp)
target_link_libraries(updates_cache_instance PRIVATE orvex_updates orvex_testsupport)
if(TARGET updates_tst_updatecachelock)
  add_dependencies(updates_tst_updatecachelock updates_cache_instance)
  target_compile_definitions(updates_tst_updatecachelock PRIVATE
    ORVEX_CACHE_INSTANCE="$<TARGET_FILE:updates_cache_instance>")
endif()
