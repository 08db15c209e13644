# Warnings are errors in our own code; third-party headers come in as SYSTEM.
function(ledravine_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-error=deprecated-declarations)
endfunction()

# ---- Precompiled headers ------------------------------------------------------
# The toolkit, coroutine and JSON headers that nearly every translation unit of
# the client parses are compiled once per kind of code and flags, in a small
# host library, and reused by every target of that kind: the application's
# areas (optimised, hidden symbols) and the tests (lightly optimised), each with
# and without widgets. GCC checks that a reused header was built with matching
# flags; -Winvalid-pch turns a silent fall-back into an error.
set(LEDRAVINE_PCH_CORE_HEADERS
  <algorithm> <chrono> <functional> <memory> <optional> <string> <utility> <vector>
  <QByteArray> <QDate> <QDateTime> <QList> <QObject> <QPointer> <QString> <QStringList> <QTimer> <QUrl>
  <QCoro/QCoroTask> <nlohmann/json.hpp>)
set(LEDRAVINE_PCH_WIDGETS_HEADERS ${LEDRAVINE_PCH_CORE_HEADERS}
  <QApplication> <QHBoxLayout> <QKeyEvent> <QLabel> <QPainter> <QVBoxLayout> <QWidget>)
# The areas that draw widgets; every other area uses Qt without them.
set(LEDRAVINE_WIDGET_AREAS ui home home_parts documents movements reports users shell print_view)

# Test code needs no full optimisation: compiled at -O1 with line tables only,
# it builds in about half the time and still runs fast (not in Debug builds,
# which keep their own flags).
function(ledravine_test_code target)
  target_compile_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-O1;-g1>")
endfunction()

# ledravine_pch_host(name app|test core|widgets): the host of one kind of
# precompiled header.
function(ledravine_pch_host name code kind)
  add_library(${name} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch_host.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF)
  # A reused header must have been built with no macro its users lack: the
  # host defines only what every user has (Qt Core's and QT_NO_KEYWORDS) and
  # takes the other libraries' folders alone, without their definitions.
  target_compile_definitions(${name} PRIVATE QT_NO_KEYWORDS)
  target_link_libraries(${name} PRIVATE Qt6::Core)
  set(libraries QCoro6::Core nlohmann_json::nlohmann_json)
  if(kind STREQUAL "widgets")
    list(APPEND libraries Qt6::Widgets)
  endif()
  foreach(library IN LISTS libraries)
    target_include_directories(${name} SYSTEM PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  if(kind STREQUAL "widgets")
    target_precompile_headers(${name} PRIVATE ${LEDRAVINE_PCH_WIDGETS_HEADERS})
  else()
    target_precompile_headers(${name} PRIVATE ${LEDRAVINE_PCH_CORE_HEADERS})
  endif()
  if(code STREQUAL "app")
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  else()
    ledravine_test_code(${name})
  endif()
  ledravine_warnings(${name})
endfunction()

if(LEDRAVINE_PRECOMPILED_HEADERS)
  ledravine_pch_host(ledravine_pch_app_core app core)
  ledravine_pch_host(ledravine_pch_app_widgets app widgets)
  if(LEDRAVINE_BUILD_TESTS)
    ledravine_pch_host(ledravine_pch_test_core test core)
    ledravine_pch_host(ledravine_pch_test_widgets test widgets)
  endif()
endif()

# ledravine_use_pch(target app|test LIBS...): reuses the precompiled header
# that fits what the target links: the widgets one when it links an area that
# draws (or, for an area, Qt Widgets), the core one when it links another area
# or the test support, none otherwise: such a test lacks QT_NO_KEYWORDS.
function(ledravine_use_pch target code)
  if(NOT LEDRAVINE_PRECOMPILED_HEADERS)
    return()
  endif()
  set(kind "")
  foreach(lib IN LISTS ARGN)
    if(lib IN_LIST LEDRAVINE_WIDGET_AREAS OR (code STREQUAL "app" AND lib STREQUAL "Qt6::Widgets"))
      set(kind widgets)
    elseif(NOT kind AND lib MATCHES "^(cash_api|common|platform|lan_discovery|testsupport|print|print_state|print_queue|[a-z]+_state)$")
      set(kind core)
    elseif(NOT kind AND code STREQUAL "app" AND lib MATCHES "^(Qt6::(Core|Gui|Network)|QCoro6::Core)$")
      set(kind core)
    endif()
  endforeach()
  if(kind)
    target_precompile_headers(${target} REUSE_FROM ledravine_pch_${code}_${kind})
    target_compile_options(${target} PRIVATE -Winvalid-pch)
  endif()
endfunction()

# One area of the application: a static, position-independent library that the
# shared `app` library links together.
function(ledravine_area target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/app)
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS)
  # Linked into the application library, whose only export is its entry
  # point: nothing else enters its dynamic symbol table, which keeps its
  # loading at start-up short.
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  ledravine_warnings(${target})
  ledravine_use_pch(${target} app ${ARG_PUBLIC_LIBS})
  ledravine_register_part(${target})
endfunction()

# The application's libraries, each with its folder, its files and what it
# links, for the check that no file includes a header of a library its own
# does not link (tests/scripts/check_includes.py).
function(ledravine_register_part target)
  set_property(GLOBAL APPEND PROPERTY LEDRAVINE_PARTS ${target})
endfunction()

# Writes that map as JSON into the build folder: one object per library with
# its folder, its files, the libraries it links directly and those it hands
# on to whoever links it.
function(ledravine_write_parts file)
  get_property(parts GLOBAL PROPERTY LEDRAVINE_PARTS)
  set(entries "")
  foreach(part IN LISTS parts)
    get_target_property(folder ${part} SOURCE_DIR)
    get_target_property(sources ${part} SOURCES)
    get_target_property(type ${part} TYPE)
    get_target_property(public ${part} INTERFACE_LINK_LIBRARIES)
    if(type STREQUAL "INTERFACE_LIBRARY")
      set(links ${public})
    else()
      get_target_property(links ${part} LINK_LIBRARIES)
    endif()
    foreach(list IN ITEMS sources links public)
      if(NOT ${list})
        set(${list} "")
      endif()
      list(FILTER ${list} EXCLUDE REGEX "[$<>]")
      list(TRANSFORM ${list} REPLACE "\\\\" "/")
      list(TRANSFORM ${list} PREPEND "\"")
      list(TRANSFORM ${list} APPEND "\"")
      list(JOIN ${list} ", " ${list})
    endforeach()
    list(APPEND entries "  \"${part}\": {\"folder\": \"${folder}\", \"sources\": [${sources}], \"links\": [${links}], \"public\": [${public}]}")
  endforeach()
  list(JOIN entries ",\n" body)
  file(WRITE ${file} "{\n${body}\n}\n")
endfunction()

# The kinds of test, as CTest labels: `unit` (no server process, no widgets),
# `widget` (draws widgets offscreen), `sandbox` (starts ledravine-sandbox),
# `package` (the installed tree and the .deb); `slow` is added to any test
# that takes more than 30 s, so the quick loop can leave it out.
set(LEDRAVINE_TEST_LABELS unit widget sandbox package slow)

# Sets the labels of an already registered test, refusing a kind not listed
# above and a test without one of the four kinds.
function(ledravine_test_labels name)
  set(kinds ${ARGN})
  list(REMOVE_ITEM kinds slow)
  list(LENGTH kinds kindCount)
  if(NOT kindCount EQUAL 1)
    message(FATAL_ERROR "test ${name}: give exactly one of unit, widget, sandbox, package (and slow if it is)")
  endif()
  foreach(label IN LISTS ARGN)
    if(NOT label IN_LIST LEDRAVINE_TEST_LABELS)
      message(FATAL_ERROR "test ${name}: unknown label ${label}")
    endif()
  endforeach()
  set_tests_properties(${name} PROPERTIES LABELS "${ARGN}")
  get_property(checked DIRECTORY PROPERTY LEDRAVINE_LABELS_CHECKED)
  if(NOT checked)
    set_property(DIRECTORY PROPERTY LEDRAVINE_LABELS_CHECKED TRUE)
    cmake_language(DEFER CALL ledravine_check_test_labels)
  endif()
endfunction()

# One QtTest executable registered with CTest. Every test runs offscreen with
# its own preferences and data folders so nothing touches the user's files.
function(ledravine_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  ledravine_warnings(${name})
  ledravine_test_code(${name})
  ledravine_use_pch(${name} test ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/${name}/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/${name}/data;HOME=${CMAKE_BINARY_DIR}/test-home/${name}")
  ledravine_test_labels(${name} ${ARG_LABELS})
  foreach(label IN LISTS ARG_LABELS)
    set_property(GLOBAL APPEND PROPERTY LEDRAVINE_TEST_TARGETS_${label} ${name})
  endforeach()
endfunction()

# One build target per label (`unit_tests`, `widget_tests`, …) that builds the
# test programs carrying it, so a build can stop at what it will run.
function(ledravine_label_targets)
  foreach(label IN LISTS LEDRAVINE_TEST_LABELS)
    get_property(targets GLOBAL PROPERTY LEDRAVINE_TEST_TARGETS_${label})
    add_custom_target(${label}_tests)
    if(targets)
      add_dependencies(${label}_tests ${targets})
    endif()
  endforeach()
endfunction()

# Fails the configuration when a test of the current directory has no label:
# the quick loop and the sanitizer build select tests by label, and an
# unlabelled test would silently drop out of both. Run once at the end of each
# directory that registers a test through the helpers above.
function(ledravine_check_test_labels)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} LABELS labels)
    if(NOT labels)
      message(FATAL_ERROR "test ${test} in ${CMAKE_CURRENT_SOURCE_DIR} has no label (unit, widget, sandbox or package)")
    endif()
  endforeach()
endfunction()
