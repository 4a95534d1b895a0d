# kvt_add_test(NAME [OWN_MAIN] SOURCES src... [LIBS lib...] [LABELS label...] [ENV VAR=value...])
# A GoogleTest executable registered with ctest. OWN_MAIN: the program has its own main (a window
# test makes its QApplication before RUN_ALL_TESTS), so gtest_main is not linked. Label "threaded"
# marks the tests that CI runs again under ThreadSanitizer (kvt_threaded_tests builds them alone);
# a test that makes a QApplication never carries it.
function(kvt_add_test name)
  cmake_parse_arguments(T "OWN_MAIN" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set(env "KVT_BUILD_DIR=${CMAKE_BINARY_DIR}" "KVT_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "QT_QPA_PLATFORM=offscreen" ${T_ENV})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if("threaded" IN_LIST T_LABELS)
    # Debian's Qt is not built for ThreadSanitizer: a test that links Qt or the application's Qt
    # library cannot run under it.
    foreach(lib ${T_LIBS})
      if(lib MATCHES "^Qt6::" OR lib STREQUAL "kvt_app" OR lib STREQUAL "kvt_app_testing")
        message(FATAL_ERROR "${name}: a test linking ${lib} (Qt) cannot be labelled threaded")
      endif()
    endforeach()
    if(NOT TARGET kvt_threaded_tests)
      add_custom_target(kvt_threaded_tests)
    endif()
    add_dependencies(kvt_threaded_tests ${name})
  endif()
endfunction()

# kvt_add_fuzzer(NAME SOURCES src... [LIBS lib...]): a libFuzzer target, built only with KVT_FUZZ.
# .ci/run runs every target listed in fuzzers.txt of the build folder for a bounded number of inputs.
function(kvt_add_fuzzer name)
  if(NOT KVT_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  file(APPEND ${CMAKE_BINARY_DIR}/fuzzers.txt "${name}\n")
  if(NOT TARGET kvt_fuzz_targets)
    add_custom_target(kvt_fuzz_targets)
  endif()
  add_dependencies(kvt_fuzz_targets ${name})
endfunction()

# kvt_add_benchmark(NAME SOURCES src... [LIBS lib...]): a Google Benchmark executable in bench/.
function(kvt_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# kvt_add_subdirectories(): adds every direct subfolder of the current source folder that
# has a CMakeLists.txt, so each area keeps its tests or benchmarks in a folder of its own.
macro(kvt_add_subdirectories)
  file(GLOB _kvt_subdirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _kvt_subdirs)
  foreach(_d ${_kvt_subdirs})
    if(IS_DIRECTORY ${_d} AND EXISTS ${_d}/CMakeLists.txt)
      add_subdirectory(${_d})
    endif()
  endforeach()
endmacro()
