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
  # The rest of the application folder: its description and the Resources folder beside the program.
  add_custom_command(TARGET Orvex POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ORVEX_BUNDLE_CONTENTS}/Resources ${ORVEX_BUNDLE_CONTENTS}/Helpers
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_BINARY_DIR}/Info.plist ${ORVEX_BUNDLE_CONTENTS}/Info.plist
    VERBATIM)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/Info.plist.in ${CMAKE_BINARY_DIR}/Info.plist @ONLY)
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

# The seal lists every entry of the finished application folder (see updatehelper/bundleseal.h), so it is
# written last, after the programs, the models and Info.plist, and again whenever one of them changes.
if(TARGET Orvex AND TARGET orvex-seal)
  set(seal_file ${ORVEX_BUNDLE_CONTENTS}/_CodeSignature/seal.json)
  set(seal_depends Orvex orvex-seal ${CMAKE_BINARY_DIR}/Info.plist)
  if(TARGET OrvexUpdateHelper)
    list(APPEND seal_depends OrvexUpdateHelper)
  endif()
  if(TARGET orvex_models)
    list(APPEND seal_depends ${models_stamp})
  endif()
  # Info.plist is copied again first: the program's own copy step runs only when the program is relinked.
  add_custom_command(OUTPUT ${seal_file}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_BINARY_DIR}/Info.plist ${ORVEX_BUNDLE_CONTENTS}/Info.plist
    COMMAND orvex-seal ${ORVEX_BUNDLE_DIR}
    DEPENDS ${seal_depends}
    COMMENT "Sealing Orvex.app"
    VERBATIM)
  add_custom_target(orvex_bundle_seal ALL DEPENDS ${seal_file})
  if(TARGET orvex_models)
    add_dependencies(orvex_bundle_seal orvex_models)
  endif()
endif()
