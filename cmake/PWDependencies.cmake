# Third-party libraries, each found once and exposed as an imported target.
find_package(PkgConfig REQUIRED)
find_package(EXPAT REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
find_package(Python3 COMPONENTS Interpreter)

# Loki installs its library straight into /usr/lib, outside the multiarch folder.
find_path(LOKI_INCLUDE_DIR loki/Singleton.h REQUIRED)
find_library(LOKI_LIBRARY NAMES loki PATHS /usr/lib /usr/local/lib REQUIRED)
add_library(pw::loki UNKNOWN IMPORTED)
set_target_properties(pw::loki PROPERTIES IMPORTED_LOCATION ${LOKI_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${LOKI_INCLUDE_DIR})

find_path(POLYCLIPPING_INCLUDE_DIR polyclipping/clipper.hpp REQUIRED)
find_library(POLYCLIPPING_LIBRARY NAMES polyclipping REQUIRED)
add_library(pw::polyclipping UNKNOWN IMPORTED)
set_target_properties(pw::polyclipping PROPERTIES IMPORTED_LOCATION ${POLYCLIPPING_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${POLYCLIPPING_INCLUDE_DIR})

pkg_check_modules(PW_LCMS2 REQUIRED IMPORTED_TARGET lcms2)
pkg_check_modules(PW_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(PW_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
find_package(ZLIB REQUIRED)
# Drawing, PDF pictures and image files for the platform adapters.
pkg_check_modules(PW_CAIRO REQUIRED IMPORTED_TARGET cairo cairo-ft cairo-pdf)
pkg_check_modules(PW_POPPLER_GLIB REQUIRED IMPORTED_TARGET poppler-glib)
# The trim and bleed boxes cairo cannot write are set on the finished PDF file.
pkg_check_modules(PW_QPDF REQUIRED IMPORTED_TARGET libqpdf)
# Spelling: the system's Hunspell with the dictionaries installed beside it.
pkg_check_modules(PW_HUNSPELL REQUIRED IMPORTED_TARGET hunspell)
find_package(Qt6 REQUIRED COMPONENTS Gui)
# Another program's clipboard text is read over an X connection of our own, off the window's thread.
pkg_check_modules(PW_XCB REQUIRED IMPORTED_TARGET xcb)
# The end-to-end tests' probe of the window's pauses watches the waits of GLib's main loop,
# which Qt runs the main thread's events on.
pkg_check_modules(PW_GLIB REQUIRED IMPORTED_TARGET glib-2.0)
# Printing hands PDF spools to the system's print queues.
find_package(Cups REQUIRED)

# The file name a program loads a shared library by (its soname), for the libraries that are
# opened when first needed instead of linked: read from the library the build would link.
function(pw_library_soname out library)
  get_filename_component(resolved "${library}" REALPATH)
  get_filename_component(name "${library}" NAME)
  if(CMAKE_OBJDUMP)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${resolved}" OUTPUT_VARIABLE headers ERROR_QUIET)
    if(headers MATCHES "SONAME +([^ \n]+)")
      set(name "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()
pw_library_soname(PW_CUPS_SONAME "${CUPS_LIBRARIES}")
find_library(PW_QPDF_LIBRARY_FILE NAMES qpdf HINTS ${PW_QPDF_LIBRARY_DIRS} REQUIRED)
pw_library_soname(PW_QPDF_SONAME "${PW_QPDF_LIBRARY_FILE}")
find_library(PW_POPPLER_GLIB_LIBRARY_FILE NAMES poppler-glib HINTS ${PW_POPPLER_GLIB_LIBRARY_DIRS} REQUIRED)
pw_library_soname(PW_POPPLER_GLIB_SONAME "${PW_POPPLER_GLIB_LIBRARY_FILE}")
# poppler-glib's headers (with GLib's and cairo's) without its libraries, for the code that
# calls it through the functions it takes from the library once opened.
add_library(pw_poppler_glib_headers INTERFACE)
target_include_directories(pw_poppler_glib_headers INTERFACE ${PW_POPPLER_GLIB_INCLUDE_DIRS})
target_compile_options(pw_poppler_glib_headers INTERFACE ${PW_POPPLER_GLIB_CFLAGS_OTHER})
