# Runs at install time (see OrvexInstall.cmake) with ORVEX_BUNDLE_SOURCE, ORVEX_SEAL_PROGRAM and ORVEX_DISTRIBUTION
# set. An earlier Orvex.app at the destination is replaced as a whole, so no file of another build stays behind
# (the seal would refuse it).
set(destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(bundle "${destination}/Orvex.app")

foreach(part Contents/MacOS/Orvex Contents/Helpers/OrvexUpdateHelper Contents/Info.plist)
  if(NOT EXISTS "${ORVEX_BUNDLE_SOURCE}/${part}")
    message(FATAL_ERROR "The build made no ${ORVEX_BUNDLE_SOURCE}/${part}: build it before installing")
  endif()
endforeach()
if(IS_SYMLINK "${destination}" OR IS_SYMLINK "${bundle}")
  message(FATAL_ERROR "${bundle}: the Applications folder and the bundle must not be symbolic links")
endif()

message(STATUS "Installing: ${bundle}")
file(MAKE_DIRECTORY "${destination}")
file(REMOVE_RECURSE "${bundle}")
file(COPY "${ORVEX_BUNDLE_SOURCE}" DESTINATION "${destination}" USE_SOURCE_PERMISSIONS)
# The build's own seal does not cover distribution.json; a new one is written below.
file(REMOVE_RECURSE "${bundle}/Contents/_CodeSignature")
file(WRITE "${bundle}/Contents/Resources/distribution.json" "${ORVEX_DISTRIBUTION}\n")
execute_process(COMMAND "${ORVEX_SEAL_PROGRAM}" "${bundle}" RESULT_VARIABLE sealed)
if(NOT sealed EQUAL 0)
  message(FATAL_ERROR "orvex-seal could not seal ${bundle}")
endif()
# Every copy of the bundle, whoever starts it, holds the run lock beside it while it runs, so that an update
# never moves the bundle away under a running copy. The file exists from the install on, readable by every user
# and writable by its owner alone: a user who cannot write the folder could not create it.
set(run_lock "${destination}/.orvex-run-Orvex.app.lock")
if(NOT EXISTS "${run_lock}" AND NOT IS_SYMLINK "${run_lock}")
  file(TOUCH "${run_lock}")
  file(CHMOD "${run_lock}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
