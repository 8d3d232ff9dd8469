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
