include(GoogleTest)

# Third-party targets a library may pass on to its users: nlohmann-json is the data format every layer reads and
# writes. Every other third-party library is wrapped by one platform library and private to it.
set(BG_PUBLIC_THIRD_PARTY nlohmann_json::nlohmann_json)

# bg_library(NAME SOURCES... [DEPS targets...] [PRIVATE_DEPS targets...]): a static library rooted at the
# project's top folder, so includes read like "platform/engine/Object.h". DEPS are the project libraries its
# headers build on, passed on to its users; PRIVATE_DEPS are the third-party libraries it wraps, whose headers
# its users never see.
function(bg_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  foreach(dep IN LISTS ARG_DEPS)
    if(NOT dep MATCHES "^bg_" AND NOT dep IN_LIST BG_PUBLIC_THIRD_PARTY)
      message(FATAL_ERROR "${name}: ${dep} is a third-party library; list it under PRIVATE_DEPS of the library "
                          "that wraps it, so that its headers stay there")
    endif()
  endforeach()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# bg_executable(NAME SOURCES... [DEPS targets...]): a binary in build/bin.
function(bg_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# bg_test(NAME SOURCES... [DEPS targets...] [LABELS labels...]): a GoogleTest binary whose cases ctest lists one
# by one (with the labels, for `ctest -L`). Every one fails a test during which a scene wiring error was reported.
function(bg_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/WiringCheck.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} bg_engine bg_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE BG_SOURCE_DIR="${CMAKE_SOURCE_DIR}" BG_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  set(properties TIMEOUT 600)
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
endfunction()

# bg_benchmark(NAME SOURCES... [DEPS targets...]): a Google Benchmark binary; never run by ctest.
function(bg_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
