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
    set_property(GLOBAL APPEND PROPERTY KORVA_SHARED_LIBRARIES ${name})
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

# The test programs' own code is the same in the ci and asan builds: only
# the code under test differs. So the ci build compiles each test program's
# code once, into a shared library of its own (KORVA_TEST_CODE_SHARED), and
# the asan build links its programs with that library instead of compiling
# the tests a second time (KORVA_TEST_CODE_FROM names the build that holds
# it; the asan build has it built there first).
#
# A test program is then a small executable that links the project's
# libraries and loads its test code, main() included, after them. The
# dynamic linker looks a name up in load order, so wherever the project's
# libraries have a function of the project's headers (an inline function, a
# template they instantiate), every caller, the tests included, runs the
# libraries' copy: under the sanitizers, the instrumented one. The
# executable checks that order before it runs the tests
# (tests/support/mains/program.cpp).
#
# A library has a copy only of the inline functions it calls and does not
# inline. So the asan build's programs also load, after their libraries and
# before the test code, an instrumented copy of every inline function of
# the libraries' headers (korva_header_code). What a test calls of the
# project's headers then runs checked, but for what the compiler writes
# only where it is used: a class's implicit or defaulted constructors,
# destructor, assignments and comparisons, and a template's instances,
# where no library and no header uses them. Of those the test code's own
# copy runs, plain: when this was measured, 243 of the 744 functions of
# the project's headers that the test code holds ran plain in some
# program, all implicit or defaulted members (14 of them of a template).
# The test code's own functions, the test support's included, are not
# instrumented: the sanitizers check the code under test.
option(KORVA_TEST_CODE_SHARED "Compile each test program's code into a shared library" OFF)
set(KORVA_TEST_CODE_FROM "" CACHE PATH
    "A build whose test-code libraries the test programs load (empty: compile them here)")
if(KORVA_TEST_CODE_FROM)
  if(NOT EXISTS ${KORVA_TEST_CODE_FROM}/CMakeCache.txt)
    message(FATAL_ERROR "The test programs load their code from ${KORVA_TEST_CODE_FROM}, "
            "which is not configured: configure and build the ci preset first "
            "(cmake --preset ci && cmake --build --preset ci).")
  endif()
  load_cache(${KORVA_TEST_CODE_FROM} READ_WITH_PREFIX FROM_ KORVA_TEST_CODE_SHARED)
  if(NOT FROM_KORVA_TEST_CODE_SHARED)
    message(FATAL_ERROR "${KORVA_TEST_CODE_FROM} compiles no test-code libraries "
            "(KORVA_TEST_CODE_SHARED is off there): configure it with the ci preset.")
  endif()
endif()

# korva_test_libraries(out libs...): the project's shared libraries that
# `libs` link, directly or through others.
function(korva_test_libraries out)
  set(found)
  foreach(lib IN LISTS ARGN)
    korva_link_closure(${lib} closure)
    foreach(t IN ITEMS ${lib} ${closure})
      if(NOT TARGET ${t} OR t IN_LIST found)
        continue()
      endif()
      get_target_property(type ${t} TYPE)
      get_target_property(imported ${t} IMPORTED)
      if(type STREQUAL "SHARED_LIBRARY" AND NOT imported)
        list(APPEND found ${t})
      endif()
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# korva_header_code(): the libraries of the asan build's test programs that
# hold every inline function of the project libraries' headers, compiled
# with the sanitizers and the tests' options from one source that includes
# the headers (-fkeep-inline-functions emits each function; the headers
# must compile together): test_header_code for the libraries without Qt
# Widgets, test_header_code_ui for all. A program loads the first unless it
# links a window library, so that it loads no window library more. A header
# belongs to the library of the source of its name beside it; one without
# such a source, to the libraries with sources in its folder. Each exports
# only the project's functions: those of outside headers (Qt, the standard
# library), which it emits too, are kept local, and left out where nothing
# calls them (cmake/header_code_exports.sh writes the linker's version
# script).
function(korva_header_code)
  get_property(libraries GLOBAL PROPERTY KORVA_SHARED_LIBRARIES)
  if(NOT libraries)
    return()
  endif()
  set(core_libs)
  set(core_stems)
  set(ui_stems)
  set(ui_dirs)
  set(dirs)
  foreach(lib IN LISTS libraries)
    korva_link_closure(${lib} closure)
    get_target_property(sources ${lib} SOURCES)
    get_target_property(base ${lib} SOURCE_DIR)
    if(NOT "Qt6::Widgets" IN_LIST closure)
      list(APPEND core_libs ${lib})
    endif()
    foreach(src IN LISTS sources)
      get_filename_component(path ${src} ABSOLUTE BASE_DIR ${base})
      get_filename_component(dir ${path} DIRECTORY)
      get_filename_component(stem ${path} NAME_WLE)
      list(APPEND dirs ${dir})
      if(lib IN_LIST core_libs)
        list(APPEND core_stems ${dir}/${stem})
      else()
        list(APPEND ui_stems ${dir}/${stem})
        list(APPEND ui_dirs ${dir})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  set(headers)
  set(core_headers)
  foreach(dir IN LISTS dirs)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.h)
    foreach(header IN LISTS found)
      get_filename_component(stem ${header} NAME_WLE)
      list(APPEND headers ${header})
      if(${dir}/${stem} IN_LIST core_stems
         OR (NOT ${dir}/${stem} IN_LIST ui_stems AND NOT dir IN_LIST ui_dirs))
        list(APPEND core_headers ${header})
      endif()
    endforeach()
  endforeach()
  # The outside headers that the headers of test_header_code include,
  # precompiled without -fkeep-inline-functions for both: their inline
  # functions, the most of what that option would emit, are then left out.
  if(KORVA_PCH)
    set(outside)
    foreach(header IN LISTS core_headers)
      file(STRINGS ${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*<[^>]+>")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE ".*(<[^>]+>).*" "\\1" name "${line}")
        list(APPEND outside ${name})
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES outside)
    set(imported)
    foreach(lib IN LISTS core_libs)
      korva_link_closure(${lib} closure)
      foreach(t IN LISTS closure)
        if(TARGET ${t})
          get_target_property(is_imported ${t} IMPORTED)
          if(is_imported)
            list(APPEND imported ${t})
          endif()
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES imported)
    korva_pch_donor(korva_pch_header_code TEST HEADERS ${outside} LIBS ${imported})
  endif()
  korva_header_code_library(test_header_code "${core_headers}" ${core_libs})
  korva_header_code_library(test_header_code_ui "${headers}" ${libraries})
endfunction()

# korva_header_code_library(name headers libs...): one of them.
function(korva_header_code_library name headers)
  list(SORT headers)
  set(content "// The headers whose inline functions ${name} holds.\n")
  foreach(header IN LISTS headers)
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${header})
    string(APPEND content "#include \"${path}\"\n")
  endforeach()
  set(src ${CMAKE_BINARY_DIR}/tests/${name}.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "${content}")
  set(map ${CMAKE_BINARY_DIR}/tests/${name}.map)
  add_library(${name} SHARED ${src})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_compile_options(${name} PRIVATE ${KORVA_TEST_OPTIONS} -fkeep-inline-functions)
  if(TARGET korva_pch_header_code)
    target_precompile_headers(${name} REUSE_FROM korva_pch_header_code)
  endif()
  add_custom_command(TARGET ${name} PRE_LINK
    COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/header_code_exports.sh ${CMAKE_NM} ${PROJECT_SOURCE_DIR}
            ${map} $<TARGET_OBJECTS:${name}>
    VERBATIM)
  # It needs only the libraries that what it keeps calls: a program loads
  # no other with it.
  target_link_options(${name} PRIVATE -Wl,--version-script=${map} -Wl,--gc-sections
                      -Wl,--no-undefined -Wl,--as-needed)
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib AUTOMOC OFF)
endfunction()

# korva_test(name [GUI] [X11] [CODE library] SOURCES ... LIBS ...): one
# GoogleTest program, run by CTest with the offscreen Qt platform; GUI gives
# it a QApplication. X11 gives it one on an X server of its own (Xvfb, Qt's
# xcb platform) and runs it twice: as `name` with no window manager, and as
# `name`_openbox under openbox. Its main() is built once for all
# (tests/support/mains).
# The target that compiles the program's sources is the property
# KORVA_TEST_CODE of `name`: `name` itself, or its code library (see
# above). CODE names a code library the program shares with others of its
# folder (korva_test_folder): the program then runs only the tests of its
# one source.
function(korva_test name)
  cmake_parse_arguments(A "GUI;X11" "CODE" "SOURCES;LIBS" ${ARGN})
  if(A_X11)
    set(main test_main_x11)
    list(APPEND A_LIBS test_x11 core_ui)
  elseif(A_GUI)
    set(main test_main_gui)
    # Its main() makes the QApplication watch for clicks back.
    list(APPEND A_LIBS core_ui)
  else()
    set(main test_main_core)
  endif()
  if(KORVA_TEST_CODE_FROM OR KORVA_TEST_CODE_SHARED)
    set(only "")
    if(A_CODE)
      set(code ${A_CODE})
      get_filename_component(only ${A_SOURCES} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    else()
      set(code ${name}_code)
    endif()
    # The instrumented inline functions it loads before its test code, last
    # of the project's libraries (korva_header_code): the one without the
    # window libraries' headers unless it links one.
    set(header_code "")
    set(header_file "")
    if(TARGET test_header_code)
      set(header_code test_header_code)
      korva_test_libraries(libs test_support ${A_LIBS})
      foreach(lib IN LISTS libs)
        korva_link_closure(${lib} closure)
        if("Qt6::Widgets" IN_LIST closure)
          set(header_code test_header_code_ui)
        endif()
      endforeach()
      set(header_file lib${header_code}.so)
    endif()
    # What the executable loads, and the source whose tests it runs (none:
    # every test of the library).
    set(names ${CMAKE_BINARY_DIR}/tests/programs/${name}.c)
    file(CONFIGURE OUTPUT ${names} CONTENT
         "const char korva_test_code[] = \"lib${code}.so\";
const char korva_test_file[] = \"${only}\";
const char korva_header_code[] = \"${header_file}\";\n")
    set_source_files_properties(${names} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    add_executable(${name} $<TARGET_OBJECTS:test_program> ${names})
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
    set_property(GLOBAL APPEND PROPERTY KORVA_TEST_PROGRAMS_${code} ${name})
    set_property(GLOBAL APPEND PROPERTY KORVA_TEST_SOURCES_${code} ${only})
  endif()
  if(KORVA_TEST_CODE_FROM)
    # Linked again after each change of its test code in the other build
    # (korva_test_code_from touches the stamp): test code newer than the
    # program was compiled there alone, maybe from sources that this
    # build's libraries were not compiled from, and the program refuses it
    # (tests/support/mains/program.cpp).
    set(stamp ${CMAKE_BINARY_DIR}/tests/code/lib${code}.so.stamp)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${stamp})
    set_property(GLOBAL APPEND PROPERTY KORVA_TEST_CODE_STAMPS ${stamp})
    add_dependencies(${name} korva_test_code_from)
  elseif(KORVA_TEST_CODE_SHARED)
    if(NOT TARGET ${code})
      add_library(${code} SHARED)
      target_link_libraries(${code} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${main}>" test_support
                            ${A_LIBS} GTest::gtest GTest::gmock)
      target_include_directories(${code} PRIVATE ${PROJECT_SOURCE_DIR})
      # GoogleTest stays inside the library. No search path: the project's
      # libraries it needs are those the executable has loaded before it.
      target_link_options(${code} PRIVATE -Wl,--exclude-libs,libgtest.a:libgmock.a)
      set_target_properties(${code} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/code SKIP_BUILD_RPATH ON)
      add_dependencies(korva_test_code ${code})
    endif()
    target_sources(${code} PRIVATE ${A_SOURCES})
    korva_moc_if_needed(${code})
    add_dependencies(${name} ${code})
  else()
    set(code ${name})
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${main} test_support ${A_LIBS} GTest::gtest GTest::gmock)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    korva_moc_if_needed(${name})
  endif()
  if(NOT code STREQUAL name)
    # The project's libraries; the program loads the test code after them.
    korva_test_libraries(libs test_support ${A_LIBS})
    target_link_libraries(${name} PRIVATE ${libs} ${CMAKE_DL_LIBS})
    if(header_code)
      add_dependencies(${name} ${header_code})
    endif()
    target_link_options(${name} PRIVATE -Wl,--no-as-needed)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  endif()
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests KORVA_TEST_CODE ${code})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set(env "QT_QPA_PLATFORM=offscreen;KORVA_BIN=${CMAKE_BINARY_DIR}/bin;KORVA_SOURCE=${PROJECT_SOURCE_DIR}")
  if(A_X11)
    # The program's main() sets the xcb platform itself. What the libraries
    # of that platform keep for the process's life is no leak of the tests'.
    list(APPEND env "KORVA_X_WINDOW_MANAGER="
         "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/x11/lsan.supp")
    add_test(NAME ${name}_openbox COMMAND ${name} --gtest_brief=1)
    set(managed ${env})
    list(TRANSFORM managed REPLACE "^KORVA_X_WINDOW_MANAGER=$" "KORVA_X_WINDOW_MANAGER=openbox")
    set_tests_properties(${name}_openbox PROPERTIES ENVIRONMENT "${managed}" TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()

# korva_test_link(name libs...): more libraries for the test program `name`,
# and for every program that shares its code library.
function(korva_test_link name)
  get_target_property(code ${name} KORVA_TEST_CODE)
  if(NOT KORVA_TEST_CODE_FROM)
    target_link_libraries(${code} PRIVATE ${ARGN})
  endif()
  if(NOT code STREQUAL name)
    korva_test_libraries(libs ${ARGN})
    get_property(programs GLOBAL PROPERTY KORVA_TEST_PROGRAMS_${code})
    foreach(program IN LISTS programs)
      target_link_libraries(${program} PRIVATE ${libs})
    endforeach()
  endif()
endfunction()

# korva_test_hooks(name sources...): sources of the test program `name` that
# stand in for functions of the system's libraries during its tests. They
# are built into its executable, whose names come before every library's,
# the test code's too.
function(korva_test_hooks name)
  target_sources(${name} PRIVATE ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  get_target_property(code ${name} KORVA_TEST_CODE)
  if(NOT code STREQUAL name AND NOT code STREQUAL "${name}_code")
    # Its tests may name what the hooks define, which the other programs
    # that load the same library do not have.
    message(FATAL_ERROR "${name} has hooks but shares its code library ${code}: "
            "name its source in OWN_CODE of korva_test_folder.")
  endif()
  if(NOT code STREQUAL name)
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  endif()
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
  math(EXPR last "${count} - 1")
  # A program under an X server (korva_test's X11) is sharded under its
  # window manager too.
  foreach(base IN ITEMS ${name} ${name}_openbox)
    if(NOT TEST ${base})
      continue()
    endif()
    get_test_property(${base} ENVIRONMENT env)
    foreach(i RANGE ${last})
      if(i EQUAL 0)
        set(test ${base})
      else()
        set(test ${base}_${i})
        add_test(NAME ${test} COMMAND ${name} --gtest_brief=1)
      endif()
      set_tests_properties(${test} PROPERTIES
        ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${count};GTEST_SHARD_INDEX=${i}"
        TIMEOUT 600 COST 100)
    endforeach()
  endforeach()
endfunction()

# korva_test_folder(prefix LIBS ... [GUI_LIBS ...] [ALL_GUI] [PROGRAMS ...]
#                   [DEFINITIONS ...] [OWN_CODE ...]): the tests of the
#                   calling folder.
#  - Each *_test.cpp is one test program, named prefix + its file name
#    (without the prefix twice: updater_test.cpp in prefix updater_ stays
#    updater_test). It links LIBS.
#  - *_gui_test.cpp (every test with ALL_GUI) get a QApplication and
#    GUI_LIBS too; they are left out while a GUI library does not exist.
#  - *_x11_test.cpp get the same on an X server of their own, with no
#    window manager and under one (korva_test's X11).
#  - The folder's *fixture.cpp files are compiled once, into the library
#    <prefix>test_fixture that every test of the folder links (and that
#    tests of other folders can name in their LIBS).
#  - PROGRAMS: programs the tests run, built before them.
#  - DEFINITIONS: compile definitions of every test of the folder.
#  - Where each program's code is a shared library (KORVA_TEST_CODE_SHARED),
#    the folder's programs share one per kind, <prefix>tests_code,
#    <prefix>gui_tests_code and <prefix>x11_tests_code, each compiled in batches like the project's
#    libraries (KORVA_UNITY_BUILD): what the sources of a batch share is
#    compiled once, and a hundred libraries fewer are linked. Each program
#    loads its folder's library and runs the tests of its own source. A
#    source of more than 2000 lines is compiled on its own (its share of
#    what a batch saves is small, and it would make one long job), and so
#    is one with a using-directive at namespace scope (see korva_unity).
#    OWN_CODE: sources (file names) whose programs keep a library of their
#    own (a program with hooks: its tests may name what they define).
function(korva_test_folder prefix)
  cmake_parse_arguments(A "ALL_GUI" "" "LIBS;GUI_LIBS;PROGRAMS;DEFINITIONS;OWN_CODE" ${ARGN})
  set(libs ${A_LIBS})
  file(GLOB fixtures CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*fixture.cpp)
  if(fixtures)
    set(fixture_lib ${prefix}test_fixture)
    add_library(${fixture_lib} STATIC ${fixtures})
    target_include_directories(${fixture_lib} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${fixture_lib} PUBLIC test_support ${A_LIBS} GTest::gtest GTest::gmock)
    korva_moc_if_needed(${fixture_lib})
    if(KORVA_TEST_CODE_FROM)
      # Built only for a program of the tests that links it.
      set_target_properties(${fixture_lib} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
    list(APPEND libs ${fixture_lib})
  endif()
  set(gui_ready ON)
  foreach(lib IN LISTS A_GUI_LIBS)
    if(NOT TARGET ${lib})
      set(gui_ready OFF)
    endif()
  endforeach()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set(shared)
  set(long)
  foreach(src IN LISTS tests)
    get_filename_component(stem ${src} NAME_WE)
    get_filename_component(file ${src} NAME)
    string(FIND "${stem}" "${prefix}" at)
    if(at EQUAL 0)
      set(name ${stem})
    else()
      set(name ${prefix}${stem})
    endif()
    set(kind "")
    set(options SOURCES ${src} LIBS ${libs})
    if(stem MATCHES "_x11_test$")
      if(NOT gui_ready)
        continue()
      endif()
      set(kind x11_)
      set(options GUI X11 SOURCES ${src} LIBS ${libs} ${A_GUI_LIBS} Qt6::Test)
    elseif(A_ALL_GUI OR stem MATCHES "_gui_test$")
      if(NOT gui_ready)
        continue()
      endif()
      set(kind gui_)
      set(options GUI SOURCES ${src} LIBS ${libs} ${A_GUI_LIBS} Qt6::Test)
    endif()
    set(code ${prefix}${kind}tests_code)
    if(file IN_LIST A_OWN_CODE)
      korva_test(${name} ${options})
    else()
      korva_test(${name} CODE ${code} ${options})
      file(STRINGS ${src} lines)
      list(LENGTH lines count)
      if(count GREATER 2000)
        list(APPEND long ${src})
      endif()
      if(NOT code IN_LIST shared)
        list(APPEND shared ${code})
      endif()
    endif()
    foreach(program IN LISTS A_PROGRAMS)
      if(TARGET ${program})
        add_dependencies(${name} ${program})
      endif()
    endforeach()
    get_target_property(code ${name} KORVA_TEST_CODE)
    if(A_DEFINITIONS AND NOT KORVA_TEST_CODE_FROM)
      target_compile_definitions(${code} PRIVATE ${A_DEFINITIONS})
    endif()
  endforeach()
  if(KORVA_TEST_CODE_SHARED)
    foreach(code IN LISTS shared)
      if(KORVA_UNITY_BUILD)
        korva_unity(${code} ${long})
      endif()
      # The sources of its programs: a test in any other source of the
      # library (a fixture's) would run in none, and fails each of them.
      get_property(sources GLOBAL PROPERTY KORVA_TEST_SOURCES_${code})
      list(JOIN sources "\\n" lines)
      set(list ${CMAKE_BINARY_DIR}/tests/programs/${code}.cpp)
      file(CONFIGURE OUTPUT ${list} CONTENT "extern \"C\" const char korva_test_sources[];
const char korva_test_sources[] = \"${lines}\\n\";\n")
      set_source_files_properties(${list} PROPERTIES
        SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
      target_sources(${code} PRIVATE ${list})
    endforeach()
  endif()
endfunction()
