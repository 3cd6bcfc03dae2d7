# The release version test reads the built bundle's Info.plist and asks its update program for --version.
if(TARGET selftest_tst_releaseversion AND TARGET orvex_bundle_seal)
  add_dependencies(selftest_tst_releaseversion orvex_bundle_seal OrvexUpdateHelper)
endif()
