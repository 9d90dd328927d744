# What `cmake --install` puts under the prefix, and the installation log the
# removal tool reads. Included last, so the log step runs after every file is
# in place; the first step runs before any, to note which folders were there.
#
# The rules come in three components. "program" (the default one) is what
# every installation holds; "prefix" is what only an installation by
# `cmake --install` holds: the uninstaller, the removal tool, the log, and a
# desktop entry naming the program by its path; "debian" is what only the
# Debian package holds (cmake/Package.cmake), left out of `cmake --install`.
# The package leaves "prefix" out, because apt removes what it installed.
set(_tolvane_log_script "${CMAKE_CURRENT_LIST_DIR}/InstallLog.cmake")

install(CODE "
  include(\"${_tolvane_log_script}\")
  tolvane_note_existing_folders(\"\${CMAKE_INSTALL_PREFIX}\" \"${TOLVANE_INSTALL_DIRS}\")
" COMPONENT prefix)

install(TARGETS Tolvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(TARGETS uninstall RUNTIME DESTINATION ${TOLVANE_UNINSTALL_DIR} COMPONENT prefix)
install(TARGETS removal_tool RUNTIME DESTINATION ${TOLVANE_TOOL_DIR} COMPONENT prefix)
install(DIRECTORY examples/ DESTINATION ${TOLVANE_EXAMPLES_DIR} COMPONENT program FILES_MATCHING PATTERN "*.net")
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT prefix)
install(FILES app/tolvane.svg DESTINATION ${TOLVANE_ICON_DIR} COMPONENT prefix)

# The desktop entry names the installed program by its full path, so it is
# written once the prefix is known.
install(CODE "
  include(\"${_tolvane_log_script}\")
  tolvane_install_desktop_entry(
    PREFIX \"\${CMAKE_INSTALL_PREFIX}\"
    PROGRAM \"${CMAKE_INSTALL_BINDIR}/Tolvane\"
    FOLDER \"${TOLVANE_EXAMPLES_DIR}\"
    ICON \"${TOLVANE_ICON_DIR}/tolvane.svg\"
    DESTINATION \"${TOLVANE_DESKTOP_DIR}\"
    WORK \"${CMAKE_BINARY_DIR}\")
" COMPONENT prefix)

install(CODE "
  include(\"${_tolvane_log_script}\")
  tolvane_write_install_log(\"\${CMAKE_INSTALL_PREFIX}\" \"${TOLVANE_UNINSTALL_DIR}/${TOLVANE_INSTALL_LOG}\")
" COMPONENT prefix)
