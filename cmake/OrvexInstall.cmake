# The install step: `cmake --install <build> [--prefix <folder>]` lays out Orvex.app in an Applications folder
# (by default the user's own, ~/Applications, where the update service looks for an installed copy), marks it as
# a direct distribution with in-app updates on, and seals it again, since distribution.json is part of what the
# seal covers. The same step makes the copy that a release archive is packed from.
if(NOT TARGET Orvex OR NOT TARGET orvex-seal)
  return()
endif()

# CMake's own default, /usr/local, is no Applications folder: a bundle installed there could never update itself.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT OR CMAKE_INSTALL_PREFIX STREQUAL "/usr/local")
  set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/Applications" CACHE PATH "Applications folder that receives Orvex.app" FORCE)
endif()
# A copy started from outside an Applications folder opens the settings on the install guide, which asks the
# user to move it there first: wanted for copies handed out as a download, not for one installed in place.
option(ORVEX_INSTALLATION_GUIDE "Installed copies ask to be moved into an Applications folder when started elsewhere" OFF)

if(ORVEX_INSTALLATION_GUIDE)
  set(orvex_distribution [[{"distribution":"direct","updateEnabled":true,"installationGuide":1}]])
else()
  set(orvex_distribution [[{"distribution":"direct","updateEnabled":true}]])
endif()

install(CODE "set(ORVEX_BUNDLE_SOURCE \"${ORVEX_BUNDLE_DIR}\")
set(ORVEX_SEAL_PROGRAM \"$<TARGET_FILE:orvex-seal>\")
set(ORVEX_DISTRIBUTION [[${orvex_distribution}]])")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/OrvexInstallBundle.cmake)
