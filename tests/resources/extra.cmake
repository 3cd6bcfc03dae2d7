# The resource tests read the SVG icons and need the program's own source folder for the catalogue check.
target_link_libraries(resources_tst_resources PRIVATE Qt5::Svg Qt5::Gui)
# The catalogue check reads the texts compiled into the built program.
if(TARGET Orvex)
  add_dependencies(resources_tst_catalogues Orvex)
  target_compile_definitions(resources_tst_catalogues PRIVATE ORVEX_PROGRAM="$<TARGET_FILE:Orvex>"
    ORVEX_QM_DIR="${CMAKE_BINARY_DIR}/resources")
endif()
