include(${CMAKE_CURRENT_LIST_DIR}/../updatehelper/updatetestkey.cmake)

file(GLOB updates_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tst_*.cpp)
foreach(source IN LISTS updates_tests)
  get_filename_component(name ${source} NAME_WE)
  orvex_use_update_test_key(updates_${name})
endforeach()
