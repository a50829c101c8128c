# The project's libraries are static unless KORVA_SHARED_LIBS is on. The
# test builds (the ci and asan presets) turn it on: a hundred test programs
# then each link a handful of shared libraries in a moment, instead of
# copying every library they use into themselves.
option(KORVA_SHARED_LIBS "Build the project's libraries as shared libraries" OFF)

# With KORVA_UNITY_BUILD on (the ci and asan presets), a library's sources
# are compiled a few at a time, each batch as one source (a unity build):
# what the sources of a batch share (the headers, the inline code of Qt and
# the standard library) is compiled once instead of once per source. The
# sources of a batch see each other's file-local names, so these must not
# repeat within a library; a source whose file-local helpers share names
# with another's is compiled on its own (UNITY_APART), and so is a source
# with a `using namespace` at namespace scope, which would reach into the
# sources after it.
option(KORVA_UNITY_BUILD "Compile each library's sources in batches" OFF)

# korva_unity(target [apart...]): makes `target` a unity build, but for
# the sources named (relative to the calling folder) and those with a
# using-directive at namespace scope.
function(korva_unity target)
  set(apart)
  foreach(src IN LISTS ARGN)
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND apart ${path})
  endforeach()
  get_target_property(sources ${target} SOURCES)
  foreach(src IN LISTS sources)
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT path MATCHES "\\.cpp$")
      continue()
    endif()
    file(STRINGS ${path} directives REGEX "^using namespace " LIMIT_COUNT 1)
    if(path IN_LIST apart OR directives)
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
endfunction()

# korva_library(name [SHARED] SOURCES ... LIBS ... [UNITY_APART ...]): a
# library of one folder; SHARED makes it shared whatever KORVA_SHARED_LIBS
# says. UNITY_APART: sources kept out of its unity build (see above).
function(korva_library name)
  cmake_parse_arguments(A "SHARED" "" "SOURCES;LIBS;UNITY_APART" ${ARGN})
  if(A_SHARED OR KORVA_SHARED_LIBS)
    add_library(${name} SHARED ${A_SOURCES})
    # Beside the programs' folder, which holds what is shipped; every
    # reference must be found in the libraries named here, as in a static
    # link of a program.
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  if(KORVA_UNITY_BUILD)
    korva_unity(${name} ${A_UNITY_APART})
  endif()
endfunction()

# korva_moc_if_needed(target): runs moc on a target only when one of its
# sources, or the header beside one, declares a QObject class. Most
# targets do not; without a moc step their sources compile as soon as the
# headers are there, not after every library they link is built, and no
# empty moc source is compiled. The build applies it to every target once
# all exist (korva_finish_targets).
function(korva_moc_if_needed target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(base ${target} SOURCE_DIR)
  set(needed OFF)
  foreach(src IN LISTS sources)
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${base})
    get_filename_component(dir ${path} DIRECTORY)
    get_filename_component(stem ${path} NAME_WLE)
    foreach(file IN ITEMS ${path} ${dir}/${stem}.h)
      if(EXISTS ${file})
        file(STRINGS ${file} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
        if(hits)
          set(needed ON)
        endif()
      endif()
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC ${needed})
endfunction()

# korva_test(name [GUI] SOURCES ... LIBS ...): one GoogleTest program, run
# by CTest with the offscreen Qt platform; GUI gives it a QApplication.
# Its main() is built once for all (tests/support/mains).
function(korva_test name)
  cmake_parse_arguments(A "GUI" "" "SOURCES;LIBS" ${ARGN})
  if(A_GUI)
    set(main test_main_gui)
  else()
    set(main test_main_core)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${main} test_support ${A_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  korva_moc_if_needed(${name})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVA_BIN=${CMAKE_BINARY_DIR}/bin;KORVA_SOURCE=${PROJECT_SOURCE_DIR}"
    TIMEOUT 600)
endfunction()

# korva_test_shards(name count): the test program `name` (made by
# korva_test in this folder) run as `count` CTest tests, each with its share
# of the cases (GoogleTest's sharding), so that a long program runs on
# several cores and no share comes near the timeout on a slow two-core
# machine: a share should take under a third of it there (the CI run prints
# each pass's longest tests). The shares cost more than a test of their own:
# a parallel run starts them first instead of leaving one for last.
function(korva_test_shards name count)
  if(NOT TEST ${name})
    return()
  endif()
  get_test_property(${name} ENVIRONMENT env)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    if(i EQUAL 0)
      set(test ${name})
    else()
      set(test ${name}_${i})
      add_test(NAME ${test} COMMAND ${name} --gtest_brief=1)
    endif()
    set_tests_properties(${test} PROPERTIES
      ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${count};GTEST_SHARD_INDEX=${i}"
      TIMEOUT 600 COST 100)
  endforeach()
endfunction()

# korva_test_folder(prefix LIBS ... [GUI_LIBS ...] [ALL_GUI] [PROGRAMS ...]
#                   [DEFINITIONS ...]): the tests of the calling folder.
#  - Each *_test.cpp is one test program, named prefix + its file name
#    (without the prefix twice: updater_test.cpp in prefix updater_ stays
#    updater_test). It links LIBS.
#  - *_gui_test.cpp (every test with ALL_GUI) get a QApplication and
#    GUI_LIBS too; they are left out while a GUI library does not exist.
#  - The folder's *fixture.cpp files are compiled once, into the library
#    <prefix>test_fixture that every test of the folder links (and that
#    tests of other folders can name in their LIBS).
#  - PROGRAMS: programs the tests run, built before them.
#  - DEFINITIONS: compile definitions of every test of the folder.
function(korva_test_folder prefix)
  cmake_parse_arguments(A "ALL_GUI" "" "LIBS;GUI_LIBS;PROGRAMS;DEFINITIONS" ${ARGN})
  set(libs ${A_LIBS})
  file(GLOB fixtures CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*fixture.cpp)
  if(fixtures)
    set(fixture_lib ${prefix}test_fixture)
    add_library(${fixture_lib} STATIC ${fixtures})
    target_include_directories(${fixture_lib} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${fixture_lib} PUBLIC test_support ${A_LIBS} GTest::gtest GTest::gmock)
    korva_moc_if_needed(${fixture_lib})
    list(APPEND libs ${fixture_lib})
  endif()
  set(gui_ready ON)
  foreach(lib IN LISTS A_GUI_LIBS)
    if(NOT TARGET ${lib})
      set(gui_ready OFF)
    endif()
  endforeach()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(src IN LISTS tests)
    get_filename_component(stem ${src} NAME_WE)
    string(FIND "${stem}" "${prefix}" at)
    if(at EQUAL 0)
      set(name ${stem})
    else()
      set(name ${prefix}${stem})
    endif()
    if(A_ALL_GUI OR stem MATCHES "_gui_test$")
      if(NOT gui_ready)
        continue()
      endif()
      korva_test(${name} GUI SOURCES ${src} LIBS ${libs} ${A_GUI_LIBS} Qt6::Test)
    else()
      korva_test(${name} SOURCES ${src} LIBS ${libs})
    endif()
    foreach(program IN LISTS A_PROGRAMS)
      if(TARGET ${program})
        add_dependencies(${name} ${program})
      endif()
    endforeach()
    if(A_DEFINITIONS)
      target_compile_definitions(${name} PRIVATE ${A_DEFINITIONS})
    endif()
  endforeach()
endfunction()
