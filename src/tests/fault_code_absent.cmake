# Fails when the shipped executable holds any of the probe's fault code: the texts only that code
# carries. Each must be in the probe, so a text that no longer marks it fails here too.
# Run by CTest with -DSHIPPED=<editor> -DPROBE=<probe>.
set(markers
  "ORLUNE_FAULT"
  "context creation failed (injected fault)"
  "application build failed (injected fault)"
  "IPC scheme disabled")
file(STRINGS ${SHIPPED} shipped_texts)
file(STRINGS ${PROBE} probe_texts)
set(found "")
foreach(marker IN LISTS markers)
  string(FIND "${probe_texts}" "${marker}" in_probe)
  if(in_probe EQUAL -1)
    list(APPEND found "not in the probe either: ${marker}")
  endif()
  string(FIND "${shipped_texts}" "${marker}" in_shipped)
  if(NOT in_shipped EQUAL -1)
    list(APPEND found "in the shipped executable: ${marker}")
  endif()
endforeach()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "fault code:\n  ${text}")
endif()
