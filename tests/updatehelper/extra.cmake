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
