# The command-line driver sits in an application folder shaped like the bundle
# (Contents/MacOS/<driver>, Contents/Resources/models -> the provisioned models), so model lookup runs
# exactly as in the program.
set(ocr_driver_contents ${CMAKE_CURRENT_BINARY_DIR}/ocr/OcrDriver.app/Contents)
add_executable(ocr_cli_driver ${CMAKE_CURRENT_LIST_DIR}/ocr_cli_driver.cpp)
target_link_libraries(ocr_cli_driver PRIVATE orvex_ocr)
set_target_properties(ocr_cli_driver PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ocr_driver_contents}/MacOS)
if(ORVEX_MODELS_DIR)
  add_custom_command(TARGET ocr_cli_driver POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ocr_driver_contents}/Resources
    COMMAND ${CMAKE_COMMAND} -E create_symlink ${ORVEX_MODELS_DIR} ${ocr_driver_contents}/Resources/models
    VERBATIM)
endif()

# End-to-end tests run the real models; they carry their own label so they can be run alone.
foreach(t ocr_tst_onnxocrengine ocr_tst_ocrcommandline ocr_tst_imagetranslationreading)
  if(TARGET ${t})
    set_tests_properties(${t} PROPERTIES LABELS "ocr;ocr-e2e")
  endif()
endforeach()
if(TARGET ocr_tst_ocrcommandline)
  add_dependencies(ocr_tst_ocrcommandline ocr_cli_driver)
  target_compile_definitions(ocr_tst_ocrcommandline PRIVATE ORVEX_OCR_DRIVER="$<TARGET_FILE:ocr_cli_driver>")
endif()

# Only read under ThreadSanitizer (ORVEX_TSAN builds); the driver processes inherit it.
foreach(t ocr_tst_ocrpipeline ocr_tst_ocrengine ocr_tst_onnxocrengine ocr_tst_ocrcommandline)
  if(TARGET ${t})
    set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT "TSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/tsan.supp")
  endif()
endforeach()
