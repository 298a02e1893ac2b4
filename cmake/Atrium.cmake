# Shared helpers for the project's CMake files.
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

# Folders to leave out of a build, relative to the project (for example
# -DATRIUM_SKIP="src/lord;tests/lord" while one part is being reworked).
set(ATRIUM_SKIP "" CACHE STRING "Project folders to leave out")

# Adds every immediate sub-folder of the current source folder that holds a
# CMakeLists.txt, so that each library or program folder stays self-contained.
function(atrium_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${child})
    if(rel IN_LIST ATRIUM_SKIP OR rel STREQUAL "tests/fuzz")
      continue() # the fuzz targets build only in the fuzz configuration
    endif()
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# atrium_test(NAME name SOURCES ... LIBS ... [LABELS ...] [XVFB] [OPENBOX])
# One GoogleTest executable registered with ctest; XVFB runs it under xvfb-run,
# OPENBOX registers it once more as name_openbox, with openbox managing the windows.
# Every test runs through tests/support/run-test (leak suppressions, user
# folders of its own, and another run when only the leak checker's tracer crashed).
set(ATRIUM_TEST_RUNNER ${PROJECT_SOURCE_DIR}/tests/support/run-test)
set(ATRIUM_XVFB_RUN xvfb-run -a -s "-screen 0 1280x1024x24")
function(atrium_test)
  cmake_parse_arguments(T "XVFB;OPENBOX" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest Threads::Threads)
  if(NOT T_XVFB)
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(T_XVFB)
    # Boxes a windowed test opens answer at once (ATRIUM_MSGBOX=auto below).
    # Their own main runs the leak check before the GL driver's threads end.
    # Both are compiled once for all windowed tests.
    if(NOT TARGET windowed_test_support)
      add_library(windowed_test_support OBJECT ${PROJECT_SOURCE_DIR}/tests/support/UnseenMessageBoxes.cpp
        ${PROJECT_SOURCE_DIR}/tests/support/WindowedTestMain.cpp)
      target_link_libraries(windowed_test_support PUBLIC platform_controls GTest::gtest)
    endif()
    target_link_libraries(${T_NAME} PRIVATE windowed_test_support)
    add_test(NAME ${T_NAME} COMMAND ${ATRIUM_TEST_RUNNER} ${ATRIUM_XVFB_RUN} $<TARGET_FILE:${T_NAME}>)
  else()
    add_test(NAME ${T_NAME} COMMAND ${ATRIUM_TEST_RUNNER} $<TARGET_FILE:${T_NAME}>)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}"
    ENVIRONMENT "ATRIUM_MSGBOX=auto;ASAN_OPTIONS=detect_leaks=1")
  if(T_OPENBOX)
    add_test(NAME ${T_NAME}_openbox COMMAND ${ATRIUM_TEST_RUNNER} ${ATRIUM_XVFB_RUN}
      ${PROJECT_SOURCE_DIR}/tests/support/with-openbox $<TARGET_FILE:${T_NAME}>)
    set_tests_properties(${T_NAME}_openbox PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}"
      ENVIRONMENT "ATRIUM_MSGBOX=auto;ASAN_OPTIONS=detect_leaks=1")
  endif()
endfunction()

# atrium_test_halves(NAME name FILTER pattern)
# Runs a long windowed test of atrium_test as two ctest entries, so that two
# cores can share it: name runs the rows that match the GoogleTest filter,
# name_rest every other row (a row added later lands in one of them); the same
# again for name_openbox where the test has it.
function(atrium_test_halves)
  cmake_parse_arguments(T "" "NAME;FILTER" "" ${ARGN})
  foreach(variant IN ITEMS "" "_openbox")
    if(NOT TEST ${T_NAME}${variant})
      continue()
    endif()
    get_test_property(${T_NAME}${variant} TIMEOUT timeout)
    get_test_property(${T_NAME}${variant} LABELS labels)
    get_test_property(${T_NAME}${variant} ENVIRONMENT environment)
    set(wm)
    if(variant STREQUAL "_openbox")
      set(wm ${PROJECT_SOURCE_DIR}/tests/support/with-openbox)
    endif()
    add_test(NAME ${T_NAME}_rest${variant} COMMAND ${ATRIUM_TEST_RUNNER} ${ATRIUM_XVFB_RUN} ${wm} $<TARGET_FILE:${T_NAME}>)
    set_tests_properties(${T_NAME}${variant} PROPERTIES ENVIRONMENT "${environment};GTEST_FILTER=${T_FILTER}")
    set_tests_properties(${T_NAME}_rest${variant} PROPERTIES TIMEOUT ${timeout} LABELS "${labels}"
      ENVIRONMENT "${environment};GTEST_FILTER=-${T_FILTER}")
  endforeach()
endfunction()

# The asan, fuzz and release presets compile each target's files in batches
# (CMAKE_UNITY_BUILD), which saves most of the time spent reading the same
# headers again. A file whose file-local names a neighbour in its folder also
# uses is compiled on its own there.
function(atrium_compile_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
