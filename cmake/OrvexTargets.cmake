# orvex_library(<folder> [LIBS ...]): the folder's static library orvex_<folder>, built from every
# .cpp/.h in the folder except the programs' own entry files (main.cpp).
function(orvex_library folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(orvex_${folder} STATIC ${sources})
  target_include_directories(orvex_${folder} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(orvex_${folder} PUBLIC ${ARG_LIBS})
endfunction()
