# The Debian package, made by `cpack -G DEB` in a build folder: scripts/package
# builds one that runs on any x86-64 processor, scripts/package-check builds
# one and checks it. It holds the "program" and "debian" components of the
# install rules (cmake/Install.cmake), installed under /usr: the programs, the
# examples, the manual pages, a desktop entry, its icon and metainfo under the
# application's id, and the documents Debian asks for.
set(TOLVANE_APP_ID "org.tolvane.Tolvane")
set(TOLVANE_PACKAGE_NAME "tolvane")
set(_tolvane_package_doc_dir "${CMAKE_INSTALL_DATADIR}/doc/${TOLVANE_PACKAGE_NAME}")
set(_tolvane_packaging_source "${PROJECT_SOURCE_DIR}/packaging")
set(_tolvane_packaging_build "${PROJECT_BINARY_DIR}/packaging")

function(_tolvane_package_install)
  install(${ARGN} COMPONENT debian EXCLUDE_FROM_ALL)
endfunction()

_tolvane_package_install(FILES "${_tolvane_packaging_source}/${TOLVANE_APP_ID}.metainfo.xml"
                         DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
_tolvane_package_install(FILES app/tolvane.svg DESTINATION "${TOLVANE_ICON_DIR}" RENAME "${TOLVANE_APP_ID}.svg")
_tolvane_package_install(FILES README.md "${_tolvane_packaging_source}/debian/copyright"
                         DESTINATION "${_tolvane_package_doc_dir}")
_tolvane_package_install(FILES "${_tolvane_packaging_source}/debian/lintian-overrides"
                         DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME "${TOLVANE_PACKAGE_NAME}")
_tolvane_package_install(CODE "
  include(\"${_tolvane_log_script}\")
  tolvane_install_package_desktop_entry(
    PREFIX \"\${CMAKE_INSTALL_PREFIX}\"
    PROGRAM_NAME Tolvane
    FOLDER \"${TOLVANE_EXAMPLES_DIR}\"
    ID \"${TOLVANE_APP_ID}\"
    DESTINATION \"${TOLVANE_DESKTOP_DIR}\"
    WORK \"${_tolvane_packaging_build}\")
")

# Debian wants manual pages and the changelog compressed as far as gzip goes,
# without a name or time in the header, so the same source gives the same
# package.
find_program(TOLVANE_GZIP gzip REQUIRED)
function(_tolvane_compressed source out)
  cmake_path(GET source FILENAME name)
  set(plain "${_tolvane_packaging_build}/${name}")
  add_custom_command(OUTPUT "${plain}.gz"
                     COMMAND ${CMAKE_COMMAND} -E copy "${source}" "${plain}"
                     COMMAND ${TOLVANE_GZIP} -9nf "${plain}"
                     DEPENDS "${source}" VERBATIM)
  set(${out} "${plain}.gz" PARENT_SCOPE)
endfunction()

# Made once every target exists: the page docs/man/NAME.1 goes in when the
# program NAME is built (tolvane-batch, say). A page added later is found at
# the next build.
function(_tolvane_package_compressed_files)
  file(GLOB pages CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/docs/man/*.1")
  set(made "")
  foreach(page IN LISTS pages)
    cmake_path(GET page STEM program)
    if(TARGET "${program}")
      _tolvane_compressed("${page}" compressed)
      _tolvane_package_install(FILES "${compressed}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
      list(APPEND made "${compressed}")
    endif()
  endforeach()
  _tolvane_compressed("${_tolvane_packaging_source}/debian/changelog" compressed)
  _tolvane_package_install(FILES "${compressed}" DESTINATION "${_tolvane_package_doc_dir}")
  list(APPEND made "${compressed}")
  # Building it builds everything the package holds.
  add_custom_target(package_files ALL DEPENDS ${made})
  add_dependencies(package_files Tolvane)
  if(TARGET tolvane-batch)
    add_dependencies(package_files tolvane-batch)
  endif()
endfunction()
cmake_language(DEFER CALL _tolvane_package_compressed_files)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "${TOLVANE_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Tolvane developers")
set(CPACK_PACKAGE_CONTACT "The Tolvane developers <${TOLVANE_CONTACT}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "trainer of small multilayer perceptrons for teaching and research")
set(CPACK_PACKAGE_DESCRIPTION "Tolvane trains small multilayer perceptrons by online error
backpropagation on a fixed set of patterns, then lets you examine what the
network learned: probe single patterns, chart the error by epoch, plot the
activities of hidden units, draw the weights and decision surfaces, and write
text reports and spreadsheet summaries.

Networks of logistic units, Gaussian value units or a mix of the two are
trained; a run repeats to the last bit from its seed. Example problems come
with it: exclusive-or, 4-bit parity, the 8-3-8 encoder and the iris flowers.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# One package of the chosen components.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL program debian)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# A build for this machine's processor alone, or one with the sanitizers, must
# not become a package that other machines install: cpack refuses it
# (cmake/PackageGuard.cmake).
set(CPACK_TOLVANE_NATIVE "${TOLVANE_NATIVE}")
set(CPACK_TOLVANE_SANITIZE "${TOLVANE_SANITIZE}")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/PackageGuard.cmake")
include(CPack)
