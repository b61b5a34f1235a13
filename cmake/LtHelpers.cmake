# The sources of this folder for the platform being built. A unit with a Windows twin (Foo.cpp
# beside FooWin32.cpp) is built from the twin on Windows and from itself everywhere else; units
# named in UNIX_ONLY stand for services Windows does not have and are left out there.
function(lt_platform_sources out)
  cmake_parse_arguments(ARG "" "" "UNIX_ONLY" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(sources)
  foreach(file ${all})
    get_filename_component(stem ${file} NAME_WE)
    if(stem MATCHES "Win32$")
      if(WIN32)
        list(APPEND sources ${file})
      endif()
    elseif(WIN32 AND (EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${stem}Win32.cpp OR stem IN_LIST ARG_UNIX_ONLY))
      continue()
    else()
      list(APPEND sources ${file})
    endif()
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# One static library per source folder, made of every .cpp in it (see lt_platform_sources).
function(lt_folder_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;UNIX_ONLY" ${ARGN})
  lt_platform_sources(sources UNIX_ONLY ${ARG_UNIX_ONLY})
  if(NOT sources)
    # A folder whose units are all header-only still makes a library.
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# The program that holds tests/<label>/<stem>.cpp (see lt_folder_tests).
function(lt_test_program out label stem)
  if(LT_TESTS_PER_FOLDER)
    set(${out} ${label}_tests PARENT_SCOPE)
  else()
    set(${out} ${label}_${stem} PARENT_SCOPE)
  endif()
endfunction()

# One test executable per tests/<folder>/test_*.cpp, labelled with the folder; with
# LT_TESTS_PER_FOLDER one executable for the whole folder (<folder>_tests). Tests named in
# UNIX_ONLY (test_Foo as Foo) are of services that Windows does not have; ONLY, when given, names
# the only tests to build.
function(lt_folder_tests label)
  cmake_parse_arguments(ARG "" "" "DEPS;UNIX_ONLY;ONLY" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  if(ARG_ONLY)
    list(TRANSFORM ARG_ONLY REPLACE "(.+)" "${CMAKE_CURRENT_SOURCE_DIR}/test_\\1.cpp" OUTPUT_VARIABLE only)
    set(tests ${only})
  endif()
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support_*.cpp)
  if(WIN32)
    foreach(unit ${ARG_UNIX_ONLY})
      list(REMOVE_ITEM tests ${CMAKE_CURRENT_SOURCE_DIR}/test_${unit}.cpp)
    endforeach()
  endif()
  set(definitions
      LT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      LT_BINARY_DIR="${PROJECT_BINARY_DIR}"
      LT_SHARED_DIR="${PROJECT_SOURCE_DIR}/../shared")
  # The folder's support code is compiled once, not once for every test program that uses it.
  set(support_library)
  if(support)
    set(support_library ${label}_support)
    add_library(${support_library} STATIC ${support})
    target_link_libraries(${support_library} PUBLIC ${ARG_DEPS} GTest::gtest)
    target_compile_definitions(${support_library} PRIVATE ${definitions})
  endif()
  if(LT_TESTS_PER_FOLDER)
    set(programs ${label}_tests)
    set(sources_of_${label}_tests ${tests})
  else()
    set(programs)
    foreach(test ${tests})
      get_filename_component(stem ${test} NAME_WE)
      list(APPEND programs ${label}_${stem})
      set(sources_of_${label}_${stem} ${test})
    endforeach()
  endif()
  foreach(target ${programs})
    add_executable(${target} ${sources_of_${target}})
    target_link_libraries(${target} PRIVATE ${support_library} ${ARG_DEPS} GTest::gtest
                                            GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE ${definitions})
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES LABELS ${label} TIMEOUT 600)
  endforeach()
endfunction()
