# Every external dependency comes from Debian packages (scripts/setup.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Svg Network HttpServer Test DBus)
set(CMAKE_AUTOMOC ON)
# Asynchronous steps are C++20 coroutines over Qt.
find_package(QCoro6 REQUIRED COMPONENTS Core Network)
find_package(nlohmann_json 3.10 REQUIRED)
# Replies are read by Boost.JSON's streaming parser, linked in from its archive.
set(Boost_USE_STATIC_LIBS ON)
find_package(boost_json 1.81 CONFIG REQUIRED)
find_package(fmt REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
pkg_check_modules(LMDB REQUIRED IMPORTED_TARGET lmdb)
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
# The small C libraries are linked in from their archives (the -dev packages ship them,
# position-independent): each shared object less is one the loader need not map and
# relocate before the first frame.
foreach(dep LMDB XXHASH SODIUM)
  find_library(ZELVORA_${dep}_ARCHIVE NAMES lib${${dep}_LIBRARIES}.a HINTS ${${dep}_LIBRARY_DIRS}
    REQUIRED)
  set_property(TARGET PkgConfig::${dep} PROPERTY INTERFACE_LINK_LIBRARIES
    ${ZELVORA_${dep}_ARCHIVE} Threads::Threads)
endforeach()
# The bundled type faces are handed to fontconfig as a folder it keeps in its cache.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
if(ZELVORA_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ZELVORA_BUILD_BENCH)
  find_package(benchmark REQUIRED)
  find_package(SQLite3 REQUIRED)
endif()
# The feature screens' Qt modules: charts, geolocation, sounds and camera, PDF
# preview; a feature links the ones it uses.
find_package(Qt6 6.4 REQUIRED COMPONENTS Charts Positioning Multimedia Pdf PdfWidgets)
# Barcodes read from camera pictures (platform/barcode_scan).
find_package(ZXing REQUIRED)
# Documents and spreadsheets (src/output): cairo PDF pages, pango text, librsvg
# drawings, zint Code 128, libxlsxwriter; libcups for printing.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo cairo-pdf)
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pangocairo)
pkg_check_modules(RSVG REQUIRED IMPORTED_TARGET librsvg-2.0)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
find_package(Cups REQUIRED)
# The build-time tool that writes the bundled WOFF2 faces out as TrueType (src/tools).
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
find_path(ZINT_INCLUDE_DIR zint.h REQUIRED)
find_library(ZINT_LIBRARY zint REQUIRED)
add_library(zelvora_zint UNKNOWN IMPORTED)
set_target_properties(zelvora_zint PROPERTIES
  IMPORTED_LOCATION "${ZINT_LIBRARY}" INTERFACE_INCLUDE_DIRECTORIES "${ZINT_INCLUDE_DIR}")
