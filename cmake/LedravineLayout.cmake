# Where the programs and the application library go, in the build folder and
# once installed. The host loads the application from data/ beside its own
# file (the resolved one, not a link to it), so wherever the program is put,
# the library goes into data/ next to it. The Windows checks
# (tests/windows/layout) apply these same rules to stand-in targets built with
# mingw-w64.
#
#   build folder          bin/ledravine[.exe], bin/data/libapp.so or app.dll
#   installed, Windows    bin/ledravine.exe, bin/data/app.dll
#   installed, elsewhere  lib/ledravine/ledravine, lib/ledravine/data/libapp.so,
#                         bin/ledravine a relative link to the program
#   ledravine-export links no part of the application and stays in bin/.

# The program and its data/ folder land side by side, as they are shipped.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(LEDRAVINE_DATA_DIR ${CMAKE_BINARY_DIR}/bin/data)

# Only programs under bin/ outside Windows: the host and its library live in a
# folder of their own.
if(WIN32)
  set(LEDRAVINE_INSTALL_HOST_DIR bin)
else()
  set(LEDRAVINE_INSTALL_HOST_DIR lib/ledravine)
endif()
set(LEDRAVINE_INSTALL_DATA_DIR ${LEDRAVINE_INSTALL_HOST_DIR}/data)

# ledravine_place_app(target): the application library into data/, built and
# installed. A Windows DLL is a runtime artifact (its output and install rules
# are RUNTIME ones), a shared object elsewhere a LIBRARY one. The import
# library that comes with the DLL is of no use: nothing links the
# application, the host opens it. It stays in the target's build folder and
# is installed only with the `development` component, on request.
function(ledravine_place_app target)
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${LEDRAVINE_DATA_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${LEDRAVINE_DATA_DIR}
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(WIN32)
    # data/app is app.dll with every toolchain (mingw-w64 would name it
    # libapp.dll).
    set_target_properties(${target} PROPERTIES PREFIX "")
  endif()
  install(TARGETS ${target}
    RUNTIME DESTINATION ${LEDRAVINE_INSTALL_DATA_DIR}
    LIBRARY DESTINATION ${LEDRAVINE_INSTALL_DATA_DIR}
    ARCHIVE DESTINATION lib COMPONENT development EXCLUDE_FROM_ALL)
endfunction()

# ledravine_install_host(target): the program that loads data/app, installed
# beside its data/ folder; outside Windows bin/ holds a relative link to it,
# so that the installed tree can move as a whole.
function(ledravine_install_host target)
  install(TARGETS ${target} RUNTIME DESTINATION ${LEDRAVINE_INSTALL_HOST_DIR})
  if(LEDRAVINE_INSTALL_HOST_DIR STREQUAL "bin")
    return()
  endif()
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(name ${name}${CMAKE_EXECUTABLE_SUFFIX})
  file(RELATIVE_PATH link_target /prefix/bin /prefix/${LEDRAVINE_INSTALL_HOST_DIR}/${name})
  set(links ${CMAKE_CURRENT_BINARY_DIR}/installed_links)
  file(MAKE_DIRECTORY ${links})
  file(CREATE_LINK ${link_target} ${links}/${name} SYMBOLIC)
  # install(FILES) copies a link as the link it is.
  install(FILES ${links}/${name} DESTINATION bin)
endfunction()

# ledravine_install_program(target): a program that stands alone, in bin/.
function(ledravine_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION bin)
endfunction()
