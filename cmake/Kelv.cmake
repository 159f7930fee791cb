# Helpers shared by every folder: one static library per folder, one test program per folder.

set(KELV_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-unused-parameter)
add_library(kelv_options INTERFACE)
target_compile_options(kelv_options INTERFACE ${KELV_WARNINGS})
target_include_directories(kelv_options INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
if(KELV_SANITIZE)
  target_compile_options(kelv_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=undefined
                         -fno-omit-frame-pointer)
  target_link_options(kelv_options INTERFACE -fsanitize=address,undefined)
endif()
if(KELV_FUZZ)
  # Everything is instrumented for coverage; only the harnesses link the fuzzer's main.
  target_compile_options(kelv_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# kelv_library(NAME <target> [DEPS <targets...>]): every .cpp of the calling folder.
function(kelv_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${ARG_NAME} STATIC ${sources} ${headers})
    target_link_libraries(${ARG_NAME} PUBLIC kelv_options ${ARG_DEPS})
  else()
    add_library(${ARG_NAME} INTERFACE)
    target_link_libraries(${ARG_NAME} INTERFACE kelv_options ${ARG_DEPS})
  endif()
endfunction()

# kelv_test(NAME <program> [DEPS <targets...>]): every .cpp of the calling test folder,
# one GoogleTest program registered with CTest.
function(kelv_test)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE kelv_options ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${ARG_NAME} PRIVATE
    KELV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KELV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME} --gtest_brief=1)
  set_tests_properties(${ARG_NAME} PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null;KELV_TEST=1" TIMEOUT 900)
endfunction()

# kelv_fuzz(NAME <harness> SOURCE <file> [DEPS <targets...>] [CORPUS <dir>] [SECONDS <n>]):
# a libFuzzer harness, run briefly by CTest from its seed corpus.
function(kelv_fuzz)
  cmake_parse_arguments(ARG "" "NAME;SOURCE;CORPUS;SECONDS" "DEPS" ${ARGN})
  if(NOT KELV_FUZZ)
    return()
  endif()
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 5)
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCE})
  target_link_libraries(${ARG_NAME} PRIVATE kelv_options ${ARG_DEPS})
  target_link_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}-corpus)
  add_test(NAME ${ARG_NAME}
    COMMAND ${CMAKE_COMMAND} -E env ALSOFT_DRIVERS=null
      sh -c "mkdir -p '${work}' && exec \"$0\" -max_total_time=${ARG_SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 '${work}' '${ARG_CORPUS}'"
      $<TARGET_FILE:${ARG_NAME}>)
  set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT 300 LABELS fuzz)
endfunction()

# kelv_bench(NAME <program> SOURCES <files...> [DEPS <targets...>])
function(kelv_bench)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE kelv_options ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
