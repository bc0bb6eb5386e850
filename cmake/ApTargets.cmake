# One place for the warning set and the shape of each kind of target, so the
# libraries, programs and tests cannot drift apart.

# Warnings become errors only where the project's own scripts and CI ask for it:
# a user's build with another compiler or mode must not fail on a new warning.
option(AP_WERROR "Treat compiler warnings as errors" OFF)

# The suite's second build (scripts/test-sanitizers): AddressSanitizer, with its
# leak check, and UndefinedBehaviorSanitizer over every target, each report ending
# the program that made it, so the test that ran it fails.
option(AP_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(AP_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

function(ap_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
    -Wconversion -Wno-sign-conversion -Wno-missing-field-initializers)
  # GCC 12 at -O3 (a Release build) warns of overlapping copies inside the standard
  # library's own string code wherever a string is built by concatenation: a false
  # warning that the later compilers no longer give.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(AP_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# ap_library(NAME SOURCES... DEPS ...)
function(ap_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  ap_warnings(${name})
endfunction()

# ap_module(NAME CODE LIBRARIES...): a module loaded when an installation asks for
# it (store/engine_module.h), NAME.so in the modules' folder: every object of the
# static library CODE and the outside LIBRARIES it needs. Nothing of our other
# libraries goes in: the module uses the program's own store and frame, which the
# program exports (a second copy would keep a second fault seam and count apart).
function(ap_module name code)
  add_library(${name} MODULE $<TARGET_OBJECTS:${code}>)
  set_target_properties(${name} PROPERTIES PREFIX "")
  target_link_libraries(${name} PRIVATE ${ARGN})
  install(TARGETS ${name} LIBRARY DESTINATION ${AP_MODULE_DIR})
endfunction()

# ap_test(NAME SOURCES... DEPS ...): a GoogleTest executable registered with CTest.
function(ap_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  ap_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# ap_program(NAME [NOT_INSTALLED] SOURCES... DEPS ...): one of the operator programs,
# built into bin/; NOT_INSTALLED for a program the tests alone run.
function(ap_program name)
  cmake_parse_arguments(ARG "NOT_INSTALLED" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  ap_warnings(${name})
  if(NOT ARG_NOT_INSTALLED)
    install(TARGETS ${name} RUNTIME DESTINATION bin)
  endif()
endfunction()
