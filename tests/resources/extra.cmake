# The resource tests read the SVG icons and need the program's own source folder for the catalogue check.
target_link_libraries(resources_tst_resources PRIVATE Qt5::Svg Qt5::Gui)
