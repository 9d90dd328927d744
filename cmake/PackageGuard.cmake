# Read by cpack before it makes a package. A build with -march=native uses
# whatever vector instructions the building processor has outside the
# engine's dispatched kernels, so its package would stop with an illegal
# instruction on an older processor; a sanitizer build needs its runtimes and
# is slow. Such a build is packaged only when TOLVANE_PACKAGE_FOR_THIS_PROCESSOR
# is 1, for a package that stays on this machine (scripts/package-check).
if(NOT "$ENV{TOLVANE_PACKAGE_FOR_THIS_PROCESSOR}" STREQUAL "1")
  if(CPACK_TOLVANE_NATIVE)
    message(FATAL_ERROR "This build is compiled for this machine's processor only (TOLVANE_NATIVE=ON), "
                        "so its package would fail on other processors. Make packages with scripts/package, "
                        "or configure a build with -DTOLVANE_NATIVE=OFF.")
  endif()
  if(CPACK_TOLVANE_SANITIZE)
    message(FATAL_ERROR "This build has the sanitizers in it (TOLVANE_SANITIZE=ON): make packages with "
                        "scripts/package.")
  endif()
endif()
