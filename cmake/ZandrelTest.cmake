# zandrel_test(<name> [LIBS ...] [STRESS filter]): one GoogleTest program from the .cpp files
# of the calling folder, each test case registered with CTest and run headless
# with its own data directory.
function(zandrel_test name)
  cmake_parse_arguments(ARG "" "STRESS" "LIBS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  # gtest_discover_tests passes only the first variable of ENVIRONMENT below
  # (its list is split on the way), so every test program also sets these
  # defaults itself, at start-up.
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/TestEnvironment.cpp)
  target_compile_definitions(${name} PRIVATE ZANDREL_TEST_DATA_DIR="${CMAKE_BINARY_DIR}/test-data/${name}")
  zandrel_warnings(${name})
  # TestEnvironment.cpp tells the runtime its data directory.
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zandrel_rt GTest::gtest GTest::gmock GTest::gtest_main)
  set(environment "ZANDREL_HEADLESS=1;SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;ZANDREL_DATA_DIR=${CMAKE_BINARY_DIR}/test-data/${name}")
  # STRESS <gtest filter>: the tests it matches run only when asked for
  # (label "stress", left out of `make test`).
  set(filter "")
  if(ARG_STRESS)
    set(filter "-${ARG_STRESS}")
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 30
      TEST_FILTER "${ARG_STRESS}"
      PROPERTIES LABELS stress TIMEOUT 300 ENVIRONMENT "${environment}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    TEST_FILTER "${filter}"
    PROPERTIES
      ENVIRONMENT "${environment}"
      TIMEOUT 300)
endfunction()
