# Installs into a scratch prefix and checks that the desktop integration is complete.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
set(expected
  bin/orlune-configurator
  share/applications/com.orlune.configurator.desktop
  share/orlune-configurator/version.json)
foreach(size 16 24 32 48 64 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/com.orlune.configurator.png)
endforeach()
foreach(f ${expected})
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(STRINGS ${PREFIX}/share/applications/com.orlune.configurator.desktop entry)
foreach(line "Exec=orlune-configurator" "Icon=com.orlune.configurator" "Name=Orlune Configurator")
  list(FIND entry "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "desktop entry lacks ${line}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
