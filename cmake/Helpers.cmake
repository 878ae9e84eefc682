# sc_library(NAME DIR [DEPS ...]): a static library of every source file in DIR but those of its
# testing/ folder, whose test doubles form a library of their own that only tests, benchmarks
# and fuzz targets link.
function(sc_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/test/main\\.cpp$")
  foreach(src IN LISTS srcs)
    file(RELATIVE_PATH rel ${dir} ${src})
    if(rel MATCHES "^testing/")
      list(REMOVE_ITEM srcs ${src})
    endif()
  endforeach()
  if(NOT srcs)
    message(FATAL_ERROR "sc_library(${name}): no sources in ${dir}")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  sc_precompile(${name})
endfunction()

# sc_test(NAME DIR [DEPS ...] [PRECOMPILE header ...]): one GoogleTest executable of every test
# source in DIR, registered with ctest case by case; GoogleTest and the PRECOMPILE headers go
# into its precompiled header.
function(sc_test name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;PRECOMPILE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    message(FATAL_ERROR "sc_test(${name}): no test sources in ${dir}")
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} sc_build_paths GTest::gtest GTest::gtest_main
                        GTest::gmock)
  sc_precompile(${name} <gtest/gtest.h> ${ARG_PRECOMPILE})
  # A case's bound, out of reach of a sanitizer build on a loaded machine, where each of a case's
  # waits for real I/O may take a good part of its minute.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# sc_precompile(TARGET [HEADER ...]): TARGET's sources are compiled against one precompiled
# header of the standard library, asio's loop and the HEADERs, which parsing dominates
# otherwise. Only other projects' headers go in (tests may add their own base), so that a
# source of ours missing an include of ours still fails to build. SC_PCH=OFF builds without.
function(sc_precompile target)
  if(SC_PCH)
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/precompiled.h ${ARGN})
    # GCC 12 forgets, for code inlined from a precompiled header, that it came from a system
    # header, and reports its known false findings on string concatenations there as ours;
    # AddressSanitizer checks real bounds at run time.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow
                             -Wno-stringop-overread -Wno-restrict)
    endif()
  endif()
endfunction()
