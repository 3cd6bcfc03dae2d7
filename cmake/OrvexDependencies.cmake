# Every outside library the program links, found once here so each folder only names targets.
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Network Concurrent Svg Multimedia DBus Test LinguistTools)
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(LIBHEIF REQUIRED IMPORTED_TARGET libheif>=1.19)
# libjpeg-turbo: decoding straight into 32-bit pixels, reduced in the IDCT and cropped to a region.
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg>=2.0)
# LittleCMS 2: CMYK JPEGs shown through their own CMYK profile (Qt's colour spaces know RGB profiles only).
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
# Exiv2: the photo's metadata carried into edited copies.
pkg_check_modules(EXIV2 REQUIRED IMPORTED_TARGET exiv2>=0.27)
# libwebp: lossless WebP that keeps the colour under transparent pixels (Qt's writer cannot ask for that), with
# its colour profile muxed in. libtiff: TIFFs with unassociated alpha read with their stored values.
pkg_check_modules(LIBWEBP REQUIRED IMPORTED_TARGET libwebp libwebpmux)
pkg_check_modules(LIBTIFF REQUIRED IMPORTED_TARGET libtiff-4>=4.5)
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
find_package(OpenSSL 3 REQUIRED)
# QtKeychain 0.13 names its imported target qt5keychain (Qt5Keychain::Qt5Keychain is only an alias).
find_package(Qt5Keychain REQUIRED)

if(ORVEX_ORT_PREFIX)
  list(PREPEND CMAKE_PREFIX_PATH ${ORVEX_ORT_PREFIX})
  set(ENV{PKG_CONFIG_PATH} "${ORVEX_ORT_PREFIX}/lib/pkgconfig:$ENV{PKG_CONFIG_PATH}")
endif()
pkg_check_modules(ONNXRUNTIME QUIET IMPORTED_TARGET libonnxruntime>=1.21)
