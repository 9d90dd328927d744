# Fails when an object of a kernel set defines a weak (inline or template)
# symbol outside its level's namespace: the linker could keep that copy,
# compiled for a wider level, for every caller and so run AVX-512 code on a
# processor without it.
foreach(object IN LISTS OBJECTS)
  execute_process(COMMAND ${NM} -C ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${object}")
  endif()
  string(REPLACE "\n" ";" lines "${symbols}")
  foreach(line IN LISTS lines)
    # DW.ref.__gxx_personality_v0 is the pointer to the exception personality
    # routine that position-independent objects share; no code of any level.
    if(line MATCHES " [WV] " AND NOT line MATCHES "::x86_64(_v[34])?::" AND NOT line MATCHES " DW\\.ref\\.__gxx_personality_v0$")
      message(FATAL_ERROR "${object} shares inline code with other levels: ${line}")
    endif()
  endforeach()
endforeach()
message(STATUS "every kernel set keeps its code apart")
