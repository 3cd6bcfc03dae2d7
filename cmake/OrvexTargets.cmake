# orvex_library(<folder> [LIBS ...]): the folder's static library orvex_<folder>, built from every
# .cpp/.h in the folder except the programs' own entry files (main.cpp).
function(orvex_library folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(orvex_${folder} STATIC ${sources})
  # A header that the glob brings in after the first build is not among the files the moc step watches:
  # when the list of sources changes, drop the moc step's stamp so it scans the folder again.
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/orvex_${folder}_sources.txt)
  set(old_list "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old_list)
  endif()
  if(NOT old_list STREQUAL sources)
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/orvex_${folder}_autogen/timestamp)
    file(WRITE ${list_file} "${sources}")
  endif()
  target_include_directories(orvex_${folder} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(orvex_${folder} PUBLIC ${ARG_LIBS})
endfunction()
