# test-programs.cmake -- how a test program is declared: one norvu_gtest call per GoogleTest
# program, one label per tests/ folder (included by CMakeLists.txt before any test folder).
include(GoogleTest)

# norvu_test_environment(TESTS name... | DISCOVERED target  [ENV NAME=value...])
# Gives tests registered with add_test, or the tests gtest_discover_tests finds in target
# (call it after that), the environment ENV followed by NORVU_TEST_ENV (the sanitizers'
# options in a sanitizer build, nothing in the player's build). A list handed to
# gtest_discover_tests' PROPERTIES reaches the tests cut at its first semicolon, so discovered
# tests get theirs from a file ctest reads after the discovered tests are added.
function(norvu_test_environment)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "DISCOVERED" "TESTS;ENV")
  set(env ${arg_ENV} ${NORVU_TEST_ENV})
  if(arg_TESTS)
    set_tests_properties(${arg_TESTS} PROPERTIES ENVIRONMENT "${env}")
  endif()
  if(arg_DISCOVERED)
    set(list ${arg_DISCOVERED}_TESTS)  # gtest_discover_tests' default TEST_LIST
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${arg_DISCOVERED}_environment.cmake)
    file(WRITE ${file}
      "if(${list})\n"
      "  set_tests_properties(\${${list}} PROPERTIES ENVIRONMENT [==[${env}]==])\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
  endif()
endfunction()

# norvu_gtest(NAME SOURCES source... LABEL label [LIBS library...] [TIMEOUT seconds]
#             [ENV NAME=value...] [DEFINES NAME=value...] [INCLUDES folder...]
#             [DEPENDS target...] [PREFIX prefix] [FILTER gtest-filter] [PROPERTIES ...])
# Builds the program NAME from SOURCES with GoogleTest's main, links LIBS, and registers each
# of its cases as a ctest test (named PREFIX plus Suite.Case) run in this folder's build
# directory with the label, the time limit (times NORVU_TIME_FACTOR, which a phase on a slower
# machine sets), the environment ENV and NORVU_TEST_ENV, and any further test PROPERTIES. DEPENDS: targets built first (libraries a test preloads, say);
# FILTER: the cases left out or kept, as --gtest_filter takes them.
function(norvu_gtest name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL;TIMEOUT;PREFIX;FILTER"
                        "SOURCES;LIBS;ENV;DEFINES;INCLUDES;DEPENDS;PROPERTIES")
  if(NOT arg_LABEL OR NOT arg_SOURCES)
    message(FATAL_ERROR "norvu_gtest(${name}): SOURCES and LABEL (its folder's) are required")
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest_main)
  if(arg_DEFINES)
    target_compile_definitions(${name} PRIVATE ${arg_DEFINES})
  endif()
  if(arg_INCLUDES)
    target_include_directories(${name} PRIVATE ${arg_INCLUDES})
  endif()
  if(arg_DEPENDS)
    add_dependencies(${name} ${arg_DEPENDS})
  endif()
  set(properties LABELS ${arg_LABEL})
  if(arg_TIMEOUT)
    math(EXPR limit "${arg_TIMEOUT} * ${NORVU_TIME_FACTOR}")
    list(APPEND properties TIMEOUT ${limit})
  endif()
  list(APPEND properties ${arg_PROPERTIES})
  set(options "")
  if(arg_PREFIX)
    list(APPEND options TEST_PREFIX ${arg_PREFIX})
  endif()
  if(arg_FILTER)
    list(APPEND options TEST_FILTER ${arg_FILTER})
  endif()
  # Listing the cases runs the program: under wine that takes its start-up, which is slow.
  set(discovery 60)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    set(discovery 120)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    ${options}
    PROPERTIES ${properties}
    DISCOVERY_TIMEOUT ${discovery})
  norvu_test_environment(DISCOVERED ${name} ENV ${arg_ENV})
endfunction()
