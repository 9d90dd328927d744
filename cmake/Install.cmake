# What `cmake --install` puts under the prefix, and the installation log the
# removal tool reads. Included last, so the log step runs after every file is
# in place; the first step runs before any, to note which folders were there.
set(_tolvane_log_script "${CMAKE_CURRENT_LIST_DIR}/InstallLog.cmake")

install(CODE "
  include(\"${_tolvane_log_script}\")
  tolvane_note_existing_folders(\"\${CMAKE_INSTALL_PREFIX}\" \"${TOLVANE_INSTALL_DIRS}\")
")

install(TARGETS Tolvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tolvane-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS uninstall RUNTIME DESTINATION ${TOLVANE_UNINSTALL_DIR})
install(TARGETS removal_tool RUNTIME DESTINATION ${TOLVANE_TOOL_DIR})
install(DIRECTORY examples/ DESTINATION ${TOLVANE_EXAMPLES_DIR} FILES_MATCHING PATTERN "*.net" PATTERN "*.toml")
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES app/tolvane.svg DESTINATION ${TOLVANE_ICON_DIR})
# The batch trainer's manual page; a rule that installs every page of
# docs/man (TOLVANE_MAN_PAGES_INSTALLED) takes it over.
if(NOT TOLVANE_MAN_PAGES_INSTALLED)
  install(FILES docs/man/tolvane-batch.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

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
")

install(CODE "
  include(\"${_tolvane_log_script}\")
  tolvane_write_install_log(\"\${CMAKE_INSTALL_PREFIX}\" \"${TOLVANE_UNINSTALL_DIR}/${TOLVANE_INSTALL_LOG}\")
")
