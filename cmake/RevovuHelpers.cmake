# Adds every direct subdirectory of DIR that has a CMakeLists.txt, in name order, so a new
# area needs no edit of its parent.
function(revovu_add_children dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# One internal layer: a static library of every .cpp in the current source directory.
#   revovu_add_layer(NAME revovu_pdu [EXCLUDE file.cpp...] [DEPS lib...])
function(revovu_add_layer)
  cmake_parse_arguments(L "" "NAME" "EXCLUDE;DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex IN LISTS L_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  if(NOT sources)
    add_library(${L_NAME} INTERFACE)
    target_link_libraries(${L_NAME} INTERFACE ${L_DEPS})
    return()
  endif()
  add_library(${L_NAME} STATIC ${sources})
  target_include_directories(${L_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(${L_NAME} PUBLIC ${L_DEPS})
endfunction()

# One GoogleTest executable of every .cpp in the current source directory.
#   revovu_add_gtest(NAME unit_pdu LABELS unit [LIBS ...] [ENV VAR=value...] [TIMEOUT s])
function(revovu_add_gtest)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "LABELS;LIBS;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(STATUS "${T_NAME}: no test sources yet")
    return()
  endif()
  add_executable(${T_NAME} ${sources})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main
                                          Threads::Threads)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support
                                               ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # A test that brings no registry of its own gets one in the build tree, never the
  # machine's or the user's; nor does it show dialogs on the developer's display.
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/test-state)
  set(env REVOVU_SOURCE_DIR=${PROJECT_SOURCE_DIR} REVOVU_BINARY_DIR=${PROJECT_BINARY_DIR}
          REVOVU_TOOLKIT=headless
          XDG_STATE_HOME=${PROJECT_BINARY_DIR}/test-state
          REVOVU_REGISTRY=${PROJECT_BINARY_DIR}/test-state/registry.db ${T_ENV})
  if(TARGET revovu-sim)
    list(APPEND env REVOVU_SIM=$<TARGET_FILE:revovu-sim>)
  endif()
  # Properties are set from a file of our own, read after the discovered tests: lists passed
  # through gtest_discover_tests lose their separators.
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 TEST_LIST ${T_NAME}_TESTS NO_PRETTY_VALUES)
  set(properties ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake)
  file(GENERATE OUTPUT ${properties} CONTENT
"if(${T_NAME}_TESTS)
  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES
    LABELS \"${T_LABELS}\" TIMEOUT ${T_TIMEOUT} ENVIRONMENT \"${env}\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties})
  # The thread-sanitizer run builds only what its tests need.
  if("concurrency" IN_LIST T_LABELS)
    if(NOT TARGET concurrency_tests)
      add_custom_target(concurrency_tests)
    endif()
    add_dependencies(concurrency_tests ${T_NAME})
    # Some of them run the programs.
    foreach(program revovu-sim revovu_cli)
      if(TARGET ${program})
        add_dependencies(concurrency_tests ${program})
      endif()
    endforeach()
  endif()
endfunction()

# The way from an install directory (relative to the prefix) back up to the prefix, such as
# "../.." for lib/pkgconfig: installed files that find each other this way keep working when
# the installed tree moves.
function(revovu_path_to_prefix dir out)
  if(IS_ABSOLUTE "${dir}")
    message(FATAL_ERROR "install directory ${dir} must be relative to the install prefix")
  endif()
  file(RELATIVE_PATH path /prefix/${dir} /prefix)
  string(REGEX REPLACE "/$" "" path "${path}")
  set(${out} ${path} PARENT_SCOPE)
endfunction()
