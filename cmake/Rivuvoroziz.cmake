# Shared target definitions: each folder's CMakeLists only lists its sources and links.

# rvz_add_library(<name> SOURCES <files...> LINKS <targets...>)
# One static library per source folder; includes are written from src/ ("document/MXVDocument.h").
function(rvz_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# rvz_add_test(<name> LABEL <unit|gui|net> SOURCES <files...> LINKS <targets...>)
# One Qt Test executable, registered with CTest, run headless. Qt Test's own
# watchdog per test function gets the same limit as the whole test (its
# default of 300 s would stop a slow sanitizer run on a busy machine first).
function(rvz_add_test name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LINKS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE rvz_testsupport Qt5::Test ${ARG_LINKS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    LABELS ${ARG_LABEL}
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;RVZ_SOURCE_DIR=${PROJECT_SOURCE_DIR};QTEST_FUNCTION_TIMEOUT=${ARG_TIMEOUT}000")
endfunction()

# Shared precompiled headers. Parsing Qt's headers again in every unit was most
# of the build's cost, so one header of the Qt modules is precompiled once per
# configuration and reused by every target (rvz_pch for the program's
# libraries and tools, rvz_pch_test with Qt Test for the tests and
# benchmarks). GCC only takes a precompiled header made under the same macros
# its headers test, so every target gets the same Qt module macros.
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
# test uses; it made every test unit's compiler-cache key depend on where the
# tree was checked out.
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
    # Loading the precompiled header costs each unit some seconds, most of
    # them page faults. A test's own source includes its moc output, which
    # leaves the unit AUTOMOC adds for the moc output of headers empty: it
    # gets no precompiled header (should a program's header need moc, that
    # unit still compiles, only without the head start).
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
