include(GoogleTest)

# One library target per area: every .cpp of the area's folder (not its sub-areas'
# folders that are areas of their own) goes into it.
#   zerbano_area(NAME <target> DIR <folder> [RECURSE] DEPS <targets...> [LAYERS <sub-folders...>])
# LAYERS orders the library's sub-folders from the bottom up; scripts/check_areas holds it (a
# sub-folder includes only itself and those listed before it). CMake itself does not read it.
function(zerbano_area)
  cmake_parse_arguments(A "RECURSE" "NAME;DIR" "DEPS;LAYERS" ${ARGN})
  if(A_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.h)
    # A sub-folder with a CMakeLists.txt of its own (an area's screens/) is a library of its own.
    file(GLOB_RECURSE sublists CONFIGURE_DEPENDS ${A_DIR}/*/CMakeLists.txt)
    foreach(l ${sublists})
      get_filename_component(d ${l} DIRECTORY)
      list(FILTER srcs EXCLUDE REGEX "^${d}/")
    endforeach()
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.h)
  endif()
  add_library(${A_NAME} STATIC ${srcs})
  target_include_directories(${A_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
  target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
endfunction()

# One test executable per area, registered with ctest case by case.
#   zerbano_test(NAME <target> DIR <folder> DEPS <targets...>)
function(zerbano_test)
  cmake_parse_arguments(A "" "NAME;DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.h)
  # A sub-folder with a CMakeLists.txt of its own is a test area of its own.
  file(GLOB_RECURSE sublists CONFIGURE_DEPENDS ${A_DIR}/*/CMakeLists.txt)
  foreach(l ${sublists})
    get_filename_component(d ${l} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${d}/")
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${A_NAME} ${srcs})
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} test_support GTest::gtest GTest::gmock)
  gtest_discover_tests(${A_NAME}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# Every folder below `root` with a CMakeLists.txt is an area of its own; areas
# never add their sub-folders, so each is added exactly once.
function(zerbano_add_areas root)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${root}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l ${lists})
    get_filename_component(d ${l} DIRECTORY)
    add_subdirectory(${d})
  endforeach()
endfunction()

# A feature area: src/features/<area>/ is one library, zerbano_<area>, whose code lives in
# namespace features::<area>; tests/features/<area>/ (when it holds tests) is its one test
# executable, test_<area>, made here too, so that folder has no CMakeLists.txt of its own.
#   zerbano_feature(NAME <area> [TOP] DEPS <targets...> [TEST_DEPS <targets...>] [ALIAS <old target name>]
#                   [LAYERS <sub-folders...>])
# TOP marks a screens area that only the application stands on (scripts/check_areas holds it);
# LAYERS as for zerbano_area.
# An area's pictures for zerbano-screens live in its screens/ sub-folder, a library of its own
# made by zerbano_screens() below; the area's library does not take that folder's files.
function(zerbano_feature)
  cmake_parse_arguments(A "TOP" "NAME;ALIAS" "DEPS;TEST_DEPS;LAYERS" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/src/features/${A_NAME})
  if(NOT CMAKE_CURRENT_SOURCE_DIR STREQUAL dir)
    message(FATAL_ERROR "zerbano_feature(NAME ${A_NAME}) belongs in ${dir}/CMakeLists.txt")
  endif()
  set(lib zerbano_${A_NAME})
  zerbano_area(NAME ${lib} DIR ${dir} RECURSE DEPS ${A_DEPS})
  if(A_ALIAS)
    add_library(${A_ALIAS} ALIAS ${lib})
  endif()

  set(tests ${PROJECT_SOURCE_DIR}/tests/features/${A_NAME})
  if(EXISTS ${tests}/CMakeLists.txt)
    message(FATAL_ERROR "${tests}/CMakeLists.txt: zerbano_feature(NAME ${A_NAME}) makes the area's tests; "
                        "remove that file and give extra test links as TEST_DEPS")
  endif()
  if(IS_DIRECTORY ${tests})
    zerbano_test(NAME test_${A_NAME} DIR ${tests} DEPS ${lib} ${A_TEST_DEPS})
  endif()
endfunction()

# The screens of an area for zerbano-screens: every .cpp of the calling folder (the area's
# "screens" folder) becomes the library zerbano_<AREA>_screens, and FUNCTION
# (`void FUNCTION(screens::Registry &)`) is called by the tool and its test.
#   zerbano_screens(AREA <name> FUNCTION <function> DEPS <targets...>)
function(zerbano_screens)
  cmake_parse_arguments(A "" "AREA;FUNCTION" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(zerbano_${A_AREA}_screens STATIC ${srcs})
  target_include_directories(zerbano_${A_AREA}_screens PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
  target_link_libraries(zerbano_${A_AREA}_screens PUBLIC zerbano_screen_registry zerbano_fixture_restaurant ${A_DEPS})
  set_property(GLOBAL APPEND PROPERTY ZERBANO_SCREEN_AREAS "zerbano_${A_AREA}_screens|${A_FUNCTION}")
endfunction()
