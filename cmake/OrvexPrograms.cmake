# The two programs: thin entry files over the libraries, placed in the application folder.
if(EXISTS ${CMAKE_SOURCE_DIR}/app/main.cpp AND TARGET orvex_app)
  add_executable(Orvex ${CMAKE_SOURCE_DIR}/app/main.cpp)
  set(orvex_program_libs)
  foreach(folder selftest mainwindow settings updates telemetry associations editor viewer app ocr updatehelper media resources)
    if(TARGET orvex_${folder})
      list(APPEND orvex_program_libs orvex_${folder})
    endif()
  endforeach()
  target_link_libraries(Orvex PRIVATE ${orvex_program_libs})
  set_target_properties(Orvex PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVEX_BUNDLE_CONTENTS}/MacOS)
endif()

if(EXISTS ${CMAKE_SOURCE_DIR}/updatehelper/main.cpp AND TARGET orvex_updatehelper)
  add_executable(OrvexUpdateHelper ${CMAKE_SOURCE_DIR}/updatehelper/main.cpp)
  target_link_libraries(OrvexUpdateHelper PRIVATE orvex_updatehelper)
  set_target_properties(OrvexUpdateHelper PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVEX_BUNDLE_CONTENTS}/Helpers)
endif()

# The models ship inside the application folder; copied again only when the source folder changes.
if(ORVEX_MODELS_DIR AND EXISTS ${ORVEX_MODELS_DIR}/det_db/model.onnx)
  set(models_out ${ORVEX_BUNDLE_CONTENTS}/Resources/models)
  set(models_stamp ${CMAKE_BINARY_DIR}/models.stamp)
  add_custom_command(OUTPUT ${models_stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${models_out}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${ORVEX_MODELS_DIR}/det_db ${models_out}/det_db
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${ORVEX_MODELS_DIR}/ctc_rec_zh ${models_out}/ctc_rec_zh
    COMMAND ${CMAKE_COMMAND} -E touch ${models_stamp}
    DEPENDS ${ORVEX_MODELS_DIR}/det_db/model.onnx ${ORVEX_MODELS_DIR}/ctc_rec_zh/model.onnx
            ${ORVEX_MODELS_DIR}/ctc_rec_zh/charset.txt
    VERBATIM)
  add_custom_target(orvex_models ALL DEPENDS ${models_stamp})
endif()
