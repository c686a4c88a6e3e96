# corvane_library(<target> [SUBDIRS <folders>...] [DEPS <targets>...])
# Every .cpp of the calling folder (and of the SUBDIRS named) except main.cpp becomes one static
# library; headers are found from the source root ("platform/ui/Window.h").
function(corvane_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;SUBDIRS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(sub ${ARG_SUBDIRS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h)
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${patterns})
  list(FILTER srcs EXCLUDE REGEX "main\\.cpp$")
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    # A folder that has only headers so far.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS} Threads::Threads)
    return()
  endif()
  add_library(${target} STATIC ${srcs})
  # Moc's own dependencies name only the files it read last time, so a new Q_OBJECT header of
  # an existing build would go unseen: when the folder's files change, its run is made due.
  string(JOIN "\n" source_list ${srcs})
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(old_list "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old_list)
  endif()
  if(NOT old_list STREQUAL source_list)
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(WRITE ${list_file} "${source_list}")
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} Threads::Threads)
endfunction()

# corvane_program(<name> <main.cpp> [DEPS <targets>...])
function(corvane_program name main)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${main})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# corvane_tests([DEPS <targets>...])
# Each test_*.cpp of the calling folder is one GoogleTest program, so one broken file never
# stops the others from building. Window tests run under the offscreen platform.
# SHARED_STATE names the test programs (test_<name> stems) that exercise state shared between
# threads: their cases carry the CTest label "shared-state", which the ThreadSanitizer run picks.
# DATACENTRE names those that run the data centre end to end (label "datacentre").
function(corvane_tests)
  cmake_parse_arguments(ARG "" "" "DEPS;SHARED_STATE;DATACENTRE" ${ARGN})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${rel}")
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support_*.cpp)
  foreach(t ${tests})
    get_filename_component(stem ${t} NAME_WE)
    set(exe ${prefix}_${stem})
    add_executable(${exe} ${t} ${helpers})
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS} corvane_testmain GTest::gtest GTest::gmock)
    # Where the tests find the sources (fixtures, scripts) and the built programs.
    target_compile_definitions(${exe} PRIVATE CORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                              CORVANE_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
    set(labels unit)
    if(stem IN_LIST ARG_SHARED_STATE)
      set(labels shared-state)
      set_property(GLOBAL APPEND PROPERTY CORVANE_SHARED_STATE_TESTS ${exe})
    endif()
    if(stem IN_LIST ARG_DATACENTRE)
      set(labels datacentre)
    endif()
    gtest_discover_tests(${exe}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 LABELS ${labels})
  endforeach()
endfunction()

# corvane_layout_folders(<var>): the folders of cmake/Layout.txt, lowest first.
function(corvane_layout_folders var)
  file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/Layout.txt lines REGEX "^[a-z]")
  set(folders)
  foreach(line ${lines})
    string(REGEX REPLACE "^[a-z]+ +" "" folder "${line}")
    list(APPEND folders ${folder})
  endforeach()
  set(${var} ${folders} PARENT_SCOPE)
endfunction()
