# Build types and the small helpers every folder uses.
#
#   qv_library(<target> [DIRS ...] [DEPS ...])  all *.cpp of the current folder, or of the listed
#                                              subfolders (never their tests/, bench/, fuzz/)
#   qv_tests(<target> [DIRS ...] [DEPS ...])    tests/*.cpp of the same folders into <target>_tests,
#                                              registered with CTest and labelled <target>
#   qv_benchmarks(<target> [DIRS ...] [DEPS ...]) bench/*.cpp of the same folders into <target>_bench,
#                                              a Google Benchmark program (not part of the test run)
#   qv_fuzzer(<name> SOURCE f.cpp CORPUS dir DEPS ...)  a fuzz target (LLVMFuzzerTestOneInput): its corpus
#                                              is replayed as the CTest test <name>.corpus in every build;
#                                              with -DQV_FUZZ=ON under clang it is also a libFuzzer binary

find_program(QV_CCACHE ccache)
if(QV_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${QV_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QV_CCACHE})
endif()

set(QV_WARNINGS -Wall -Wextra)

set(CMAKE_CXX_FLAGS_FAST "-O2 -g1" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_FAST "-O2 -g1" CACHE STRING "" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_FAST "" CACHE STRING "" FORCE)
set(CMAKE_SHARED_LINKER_FLAGS_FAST "" CACHE STRING "" FORCE)

set(QV_SAN_FLAGS "-O1 -g1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined")
set(CMAKE_CXX_FLAGS_ASAN "${QV_SAN_FLAGS}" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_ASAN "${QV_SAN_FLAGS}" CACHE STRING "" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_ASAN "-fsanitize=address,undefined" CACHE STRING "" FORCE)
set(CMAKE_SHARED_LINKER_FLAGS_ASAN "-fsanitize=address,undefined" CACHE STRING "" FORCE)

# Reads the DIRS and DEPS arguments of the helpers below; DIRS defaults to the current folder.
macro(_qv_parse_arguments)
  cmake_parse_arguments(QV "" "" "DIRS;DEPS" ${ARGN})
  if(NOT QV_DIRS)
    set(QV_DIRS .)
  endif()
endmacro()

# Sets <out> to the files matching <pattern> (such as "tests/*.cpp") in every folder of QV_DIRS.
function(_qv_glob out pattern)
  set(_all)
  foreach(d ${QV_DIRS})
    file(GLOB _found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/${pattern})
    list(APPEND _all ${_found})
  endforeach()
  set(${out} ${_all} PARENT_SCOPE)
endfunction()

function(qv_library target)
  _qv_parse_arguments(${ARGN})
  _qv_glob(_src "*.cpp")
  _qv_glob(_hdr "*.h")
  add_library(${target} STATIC ${_src} ${_hdr})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${QV_WARNINGS})
  target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
  target_link_libraries(${target} PUBLIC ${QV_DEPS})
endfunction()

function(qv_tests target)
  _qv_parse_arguments(${ARGN})
  _qv_glob(_src "tests/*.cpp")
  if(NOT _src)
    return()
  endif()
  add_executable(${target}_tests ${_src})
  target_compile_options(${target}_tests PRIVATE ${QV_WARNINGS})
  target_compile_definitions(${target}_tests PRIVATE
    QV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target}_tests PRIVATE ${target} ${QV_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${target}_tests NO_PRETTY_VALUES
    PROPERTIES LABELS ${target} ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

function(qv_benchmarks target)
  _qv_parse_arguments(${ARGN})
  _qv_glob(_src "bench/*.cpp")
  find_package(benchmark QUIET)
  if(NOT _src OR NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${target}_bench ${_src})
  target_compile_options(${target}_bench PRIVATE ${QV_WARNINGS})
  target_link_libraries(${target}_bench PRIVATE ${target} ${QV_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

option(QV_FUZZ "Build libFuzzer binaries of the fuzz targets (clang only)" OFF)
# The fuzz build instruments every library for coverage, so a fuzzer is guided by the branches
# of the code it feeds, not only by its own harness.
if(QV_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

function(qv_fuzzer name)
  cmake_parse_arguments(QV "" "SOURCE;CORPUS" "DEPS" ${ARGN})
  set(_corpus ${CMAKE_CURRENT_SOURCE_DIR}/${QV_CORPUS})
  if(QV_FUZZ)
    add_executable(${name} ${QV_SOURCE})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined ${QV_WARNINGS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${QV_DEPS})
  else()
    add_executable(${name}_replay ${QV_SOURCE})
    target_compile_options(${name}_replay PRIVATE ${QV_WARNINGS})
    target_link_libraries(${name}_replay PRIVATE ${QV_DEPS} qv_fuzz_replay)
    add_test(NAME ${name}.corpus COMMAND ${name}_replay ${_corpus})
    set_tests_properties(${name}.corpus PROPERTIES LABELS fuzz ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
