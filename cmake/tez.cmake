# Helpers that every module folder uses.
#
#   tez_module(<target> [RECURSE] [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
#     A static library of the folder's *.cpp files (with RECURSE, of its subfolders too).
#     Include paths are rooted at the repository: #include "engine/scene/node.h".
#
#   tez_tests(<target> [DEPS <targets...>])
#     One test executable from tests/<same folder>/*_test.cpp (recursively, except subfolders
#     that are modules of their own), linked to the module and GoogleTest, registered with
#     ctest. Named test_<target>. Tests that keep files point TEZ_DATA_DIR at a folder of
#     their own; the rest get a folder inside the build, never the user's.
#
#   tez_bench(<name> SOURCES <files...> DEPS <targets...>)
#     A Google Benchmark executable bench_<name>.

function(tez_module target)
  cmake_parse_arguments(M "RECURSE" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  if(M_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
    # The game's modules reach into each other (player, world, mechanisms, zones, summit, team),
    # so the linker walks their cycle of static libraries several times (the sanitizer build inlines less and needs more passes).
    set_property(TARGET ${target} PROPERTY LINK_INTERFACE_MULTIPLICITY 8)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${M_DEPS})
  endif()
endfunction()

function(tez_tests target)
  if(NOT TEZ_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE all_tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${rel}/*_test.cpp)
  # Tests of a subfolder that is a module of its own belong to that module.
  set(tests "")
  foreach(test_file ${all_tests})
    file(RELATIVE_PATH test_rel ${PROJECT_SOURCE_DIR}/tests/${rel} ${test_file})
    string(FIND "${test_rel}" "/" slash)
    if(slash GREATER 0)
      string(SUBSTRING "${test_rel}" 0 ${slash} sub)
      if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/CMakeLists.txt)
        continue()
      endif()
    endif()
    list(APPEND tests ${test_file})
  endforeach()
  if(NOT tests)
    return()
  endif()
  add_executable(test_${target} ${tests})
  target_link_libraries(test_${target} PRIVATE ${target} ${T_DEPS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(test_${target} PRIVATE TEZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(test_${target}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT
      "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null;TEZ_ASSET_ROOT=${PROJECT_SOURCE_DIR};TEZ_DATA_DIR=${CMAKE_BINARY_DIR}/test_data")
endfunction()

function(tez_bench name)
  if(NOT TEZ_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  foreach(src ${B_SOURCES})
    if(NOT EXISTS ${src})
      message(STATUS "bench_${name}: ${src} not there yet, skipped")
      return()
    endif()
  endforeach()
  add_executable(bench_${name} ${B_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${B_DEPS} benchmark::benchmark_main)
endfunction()
