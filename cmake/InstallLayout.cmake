# Where an installation puts things, and the names of the removal tool and of
# the installation log: the one place they are set. The uninstaller, the
# install rules and the tests all take them from here.
include(GNUInstallDirs)

# An install rule that names no component belongs to what every installation
# holds, the Debian package included (cmake/Install.cmake).
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME program)

set(TOLVANE_REMOVAL_TOOL "tolvane-remove")
set(TOLVANE_INSTALL_LOG "tolvane-install.log")

# The uninstaller, the log beside it, and the removal tool stay out of the
# PATH: a program called "uninstall" there would be anyone's.
set(TOLVANE_UNINSTALL_DIR "${CMAKE_INSTALL_LIBEXECDIR}/tolvane")
set(TOLVANE_TOOL_DIR "${CMAKE_INSTALL_LIBEXECDIR}/tolvane")
set(TOLVANE_EXAMPLES_DIR "${CMAKE_INSTALL_DATADIR}/tolvane/examples")
set(TOLVANE_DESKTOP_DIR "${CMAKE_INSTALL_DATADIR}/applications")
set(TOLVANE_ICON_DIR "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

# Every folder the install puts files into (for the log of created folders).
set(TOLVANE_INSTALL_DIRS
  "${CMAKE_INSTALL_BINDIR}" "${TOLVANE_UNINSTALL_DIR}" "${TOLVANE_TOOL_DIR}" "${TOLVANE_EXAMPLES_DIR}"
  "${TOLVANE_DESKTOP_DIR}" "${TOLVANE_ICON_DIR}" "${CMAKE_INSTALL_DOCDIR}")

# The uninstaller finds the tool's folder and the prefix from its own folder,
# so an installation works under whatever prefix it was given.
file(RELATIVE_PATH TOLVANE_TOOL_DIR_FROM_UNINSTALL
     "/prefix/${TOLVANE_UNINSTALL_DIR}" "/prefix/${TOLVANE_TOOL_DIR}")
file(RELATIVE_PATH TOLVANE_PREFIX_FROM_UNINSTALL "/prefix/${TOLVANE_UNINSTALL_DIR}" "/prefix")
if(TOLVANE_TOOL_DIR_FROM_UNINSTALL STREQUAL "")
  set(TOLVANE_TOOL_DIR_FROM_UNINSTALL ".")
endif()
