# Shared target definitions: each folder's CMakeLists only lists its sources and links.

# rvz_add_library(<name> SOURCES <files...> LINKS <targets...>)
# One static library per source folder; includes are written from src/ ("document/MXVDocument.h").
function(rvz_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  if(RVZ_CHECK_HEADERS)
    rvz_check_headers(${name})
  endif()
endfunction()

# Every header of the program compiles on its own, so a tool or check built
# against the libraries outside this build can include any of them. The
# libraries' own units hide a missing include behind the precompiled header
# and the unity batches; here each header of a library's folder is the only
# include of a unit of its own, compiled without either. Each such unit
# parses Qt's headers anew, together more than the libraries themselves
# take, so the check is off unless asked for (the test script's sanitizer
# build asks for it).
option(RVZ_CHECK_HEADERS "Compile every header under src/ on its own" OFF)

# rvz_check_headers(<library>): an object library <library>_headers with one
# unit per header of the calling folder.
function(rvz_check_headers name)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT headers)
    return()
  endif()
  set(units)
  foreach(header IN LISTS headers)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${header})
    string(MAKE_C_IDENTIFIER ${rel} id)
    set(unit ${CMAKE_CURRENT_BINARY_DIR}/${name}_headers/${id}.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${rel}\"\n")
    list(APPEND units ${unit})
  endforeach()
  add_library(${name}_headers OBJECT ${units})
  # The library's own compile settings and the forms its headers include
  # (generated while the library builds), without its precompiled header.
  target_link_libraries(${name}_headers PRIVATE ${name})
  target_include_directories(${name}_headers PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/include)
  set_target_properties(${name}_headers PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  add_dependencies(${name}_headers ${name})
endfunction()

# rvz_test_timeout(<variable>): the time limit of a test, 300 s unless the
# variable names one, three times that in the sanitizer build.
macro(rvz_test_timeout variable)
  if(NOT ${variable})
    set(${variable} 300)
  endif()
  if(SANITIZE)
    math(EXPR ${variable} "${${variable}} * 3")
  endif()
endmacro()

# rvz_add_test(<name> LABEL <unit|gui|net> [TIMEOUT <s>] [COST <s>] SOURCES <files...> LINKS <targets...>)
# One Qt Test executable, registered with CTest, run headless. Qt Test's own
# watchdog per test function gets the same limit as the whole test (its
# default of 300 s would stop a slow sanitizer run on a busy machine first).
# The limits are set for the release build; the sanitizer build runs the same
# test three or four times slower, so it gets three times the limit.
# COST, about the seconds a sanitizer run takes, lets CTest start the long
# tests first in a fresh build folder, so that none of them runs alone at the end.
function(rvz_add_test name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT;COST" "SOURCES;LINKS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  rvz_test_timeout(ARG_TIMEOUT)
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  rvz_moc_own_sources(${name})
  target_link_libraries(${name} PRIVATE rvz_testsupport Qt5::Test ${ARG_LINKS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    LABELS ${ARG_LABEL}
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;RVZ_SOURCE_DIR=${PROJECT_SOURCE_DIR};QTEST_FUNCTION_TIMEOUT=${ARG_TIMEOUT}000")
  if(ARG_COST)
    set_tests_properties(${name} PROPERTIES COST ${ARG_COST})
  endif()
endfunction()

# rvz_add_xcb_test(<test> [FUNCTIONS <test functions...>]): runs the test
# executable of rvz_add_test(<test>) once more, as <test>_xcb, on an X display
# of its own through Qt's xcb platform, where the window system takes part in
# focus, activation, popups and window modality as on a desktop; with
# FUNCTIONS only those test functions.
function(rvz_add_xcb_test name)
  cmake_parse_arguments(ARG "" "" "FUNCTIONS" ${ARGN})
  get_test_property(${name} TIMEOUT timeout)
  add_test(NAME ${name}_xcb
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/support/with-xvfb.sh $<TARGET_FILE:${name}> ${ARG_FUNCTIONS})
  set_tests_properties(${name}_xcb PROPERTIES
    LABELS gui
    TIMEOUT ${timeout}
    ENVIRONMENT "RVZ_SOURCE_DIR=${PROJECT_SOURCE_DIR};QTEST_FUNCTION_TIMEOUT=${timeout}000")
endfunction()

# rvz_moc_own_sources(<target>): a test's QObject classes live in its own
# source, which ends with #include "<name>.moc". That file is made by running
# moc on the source alone, with the target's macros but without following its
# includes, instead of through AUTOMOC, whose per-target step (scanning, a
# compiler run for the predefined macros, moc reading every Qt header the
# source names, an extra empty unit) cost more than compiling a small test.
# So a test's slots must not depend on macros its headers define.
function(rvz_moc_own_sources target)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  get_target_property(sources ${target} SOURCES)
  get_target_property(srcdir ${target} SOURCE_DIR)
  get_target_property(bindir ${target} BINARY_DIR)
  set(mocdir ${bindir}/${target}_moc)
  file(MAKE_DIRECTORY ${mocdir})
  set(defines "$<FILTER:$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>,EXCLUDE,^$>")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${srcdir})
    get_filename_component(base ${source} NAME_WE)
    add_custom_command(OUTPUT ${mocdir}/${base}.moc
      COMMAND Qt5::moc --no-notes "$<$<BOOL:${defines}>:-D$<JOIN:${defines},;-D>>" ${path} -o ${mocdir}/${base}.moc
      DEPENDS ${path} Qt5::moc
      COMMAND_EXPAND_LISTS VERBATIM)
    target_sources(${target} PRIVATE ${mocdir}/${base}.moc)
    set_source_files_properties(${mocdir}/${base}.moc TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  target_include_directories(${target} PRIVATE ${mocdir})
endfunction()

# rvz_without_autogen_unless_needed(<target>): an executable none of whose
# sources (nor the headers of the same name beside them) declares a QObject,
# includes a form or lists a form or resource file gets no AUTOMOC/AUTOUIC/
# AUTORCC step. Its sources are configure dependencies, so adding a QObject
# to one turns the step back on.
function(rvz_without_autogen_unless_needed target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(srcdir ${target} SOURCE_DIR)
  set(scanned)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.(ui|qrc)$")
      return()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${srcdir})
    list(APPEND scanned ${path})
    if(path MATCHES "\\.cpp$")
      string(REGEX REPLACE "\\.cpp$" ".h" header ${path})
      if(EXISTS ${header})
        list(APPEND scanned ${header})
      endif()
    endif()
  endforeach()
  foreach(path IN LISTS scanned)
    if(EXISTS ${path})
      file(STRINGS ${path} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|#include [\"<](ui_|moc_)|\\.moc[\">]")
      if(hits)
        return()
      endif()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  set_property(DIRECTORY ${srcdir} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${scanned})
endfunction()

# Shared precompiled headers. Parsing Qt's headers again in every unit was most
# of the build's cost, so one header of the Qt modules is precompiled once per
# configuration and reused by every target (rvz_pch for the program's
# libraries and tools, rvz_pch_test with Qt Test for the tests and
# benchmarks). The compiler only takes a precompiled header made under the
# same macros its headers test, so every target gets the same Qt module macros.
option(RVZ_PCH "Reuse one precompiled header of the Qt modules in every target" ON)
# The program's libraries compile as unity builds: a few units of several
# sources each, so the precompiled header is loaded, and Qt's inline functions
# are emitted, once per batch instead of once per source. A source that does
# not compile beside others gets SKIP_UNITY_BUILD_INCLUSION in its folder.
option(RVZ_UNITY "Compile the libraries as unity builds" ON)
set(RVZ_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unit of a library's unity build")

set(RVZ_QT_MODULE_DEFINITIONS
  QT_CORE_LIB QT_GUI_LIB QT_WIDGETS_LIB QT_SQL_LIB QT_PRINTSUPPORT_LIB QT_SCRIPT_LIB
  QT_MULTIMEDIA_LIB QT_NETWORK_LIB QT_SVG_LIB QT_TESTLIB_LIB)

# Qt Test hands every unit the absolute build folder for QFINDTESTDATA, which no
# test uses: it is left out.
get_target_property(_rvz_test_defs Qt5::Test INTERFACE_COMPILE_DEFINITIONS)
if(_rvz_test_defs)
  list(FILTER _rvz_test_defs EXCLUDE REGEX "^QT_TESTCASE_BUILDDIR=")
  set_target_properties(Qt5::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${_rvz_test_defs}")
endif()

if(RVZ_PCH)
  # The headers are named through the include path, not by absolute path, so
  # that the precompiled header is the same wherever the tree is checked out.
  foreach(pch rvz_pch rvz_pch_test)
    add_library(${pch} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/rvz_pch.cpp)
    target_include_directories(${pch} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch)
    target_link_libraries(${pch} PRIVATE Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Sql Qt5::PrintSupport Qt5::Test)
    target_compile_definitions(${pch} PRIVATE ${RVZ_QT_MODULE_DEFINITIONS})
    target_precompile_headers(${pch} PRIVATE "<${pch}.h>")
    # The carriers need no moc, and an empty moc unit would still load the header.
    set_target_properties(${pch} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  endforeach()
endif()

# rvz_use_shared_pch(<dir>): every C++ library and executable defined in <dir>
# and below reuses the shared precompiled header; targets that link Qt Test
# take the one with it. The libraries become unity builds (RVZ_UNITY). Called
# once from the top folder, after all targets exist, so a new folder or target
# needs nothing of its own.
function(rvz_use_shared_pch dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    if(t STREQUAL "rvz_pch" OR t STREQUAL "rvz_pch_test")
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    if(NOT (type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE"))
      continue()
    endif()
    if(RVZ_UNITY AND type STREQUAL "STATIC_LIBRARY")
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${RVZ_UNITY_BATCH_SIZE})
      # GCC takes a source included into a unity unit for a header, and warns
      # about its classes that use its own anonymous namespace.
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${t} PRIVATE -Wno-subobject-linkage)
      endif()
    endif()
    if(type STREQUAL "EXECUTABLE")
      get_target_property(automoc ${t} AUTOMOC)
      if(automoc)
        rvz_without_autogen_unless_needed(${t})
      endif()
    endif()
    if(NOT RVZ_PCH)
      continue()
    endif()
    # Targets that link Qt Test (directly or through the test harness) take
    # the header with it; any other would be left with Qt Test's inline
    # functions and nothing to link them against.
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(libs MATCHES "(^|;)(Qt5::Test|rvz_testsupport)(;|$)")
      set(pch rvz_pch_test)
    else()
      set(pch rvz_pch)
    endif()
    target_compile_definitions(${t} PRIVATE ${RVZ_QT_MODULE_DEFINITIONS})
    target_precompile_headers(${t} REUSE_FROM ${pch})
    # An executable's unit for the moc output of headers is empty unless one
    # of its headers declares a QObject: it gets no precompiled header
    # (should one need moc, that unit still compiles, only without the head
    # start).
    if(type STREQUAL "EXECUTABLE")
      get_target_property(automoc ${t} AUTOMOC)
      get_target_property(bindir ${t} BINARY_DIR)
      if(automoc)
        set_source_files_properties(${bindir}/${t}_autogen/mocs_compilation.cpp
          TARGET_DIRECTORY ${t} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    rvz_use_shared_pch(${sub})
  endforeach()
endfunction()
