# Precompiled headers, and the options of the test programs' own code.
#
# Every test program and most libraries include the same large headers
# (GoogleTest, Qt's Core, Sql and Widgets). Each of four sets is
# precompiled once per build, in the targets korva_pch_core,
# korva_pch_widgets, korva_pch_test_core and korva_pch_test_widgets; every
# other C++ target of the project reuses the one that fits what it links
# (Qt Widgets or not, GoogleTest or not). Only headers from outside the
# project are precompiled: a change to a project header rebuilds what it
# did before and no more.
#
# A precompiled header serves a source only if the source is compiled with
# the options and defines it was made with (GCC otherwise says so with a
# warning and reads the headers again). The donors therefore link the Qt
# modules their users link and take the same options.
option(KORVA_PCH "Precompile the shared headers (off: every source reads them itself)" ON)

# The test programs' own code (the tests, their fixtures and support:
# every target that links GoogleTest) is compiled with these options after
# the build type's. The ci and asan presets optimise it less than the code
# under test, which they build as before.
set(KORVA_TEST_OPTIONS "" CACHE STRING "Compile options of the test programs' own code")

set(KORVA_PCH_CORE
    <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap>
    <QSet> <QSqlDatabase> <QSqlQuery> <QString> <QStringList> <QVariant>
    <algorithm> <cmath> <functional> <map> <memory> <optional> <set> <string> <vector>)
set(KORVA_PCH_WIDGETS
    <QApplication> <QComboBox> <QDialog> <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit>
    <QPushButton> <QTableView>)
set(KORVA_PCH_TEST <gtest/gtest.h> <QProcess> <QTemporaryDir>)
set(KORVA_PCH_TEST_WIDGETS <gmock/gmock.h>)

# korva_pch_donor(name HEADERS ... LIBS ... [TEST]): an object library that
# makes the precompiled header of `HEADERS` for the targets that link LIBS.
function(korva_pch_donor name)
  cmake_parse_arguments(A "TEST" "" "HEADERS;LIBS" ${ARGN})
  set(src ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// Compiled only to make the precompiled header of ${name}.\n")
  endif()
  add_library(${name} OBJECT ${src})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  if(A_TEST)
    target_compile_options(${name} PRIVATE ${KORVA_TEST_OPTIONS})
  else()
    target_compile_options(${name} PRIVATE -Wall -Wextra)
  endif()
  target_precompile_headers(${name} PRIVATE ${A_HEADERS})
endfunction()

# korva_link_closure(target out): the targets `target` links, directly or
# through others (names only; generator expressions are left out).
function(korva_link_closure target out)
  set(seen)
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(NOT TARGET ${t})
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    set(props INTERFACE_LINK_LIBRARIES)
    get_target_property(imported ${t} IMPORTED)
    if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND props LINK_LIBRARIES)
    endif()
    foreach(prop IN LISTS props)
      get_target_property(libs ${t} ${prop})
      if(NOT libs)
        continue()
      endif()
      foreach(lib IN LISTS libs)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
        if(lib MATCHES "^\\$<|^::@" OR lib IN_LIST seen)
          continue()
        endif()
        list(APPEND seen ${lib})
        list(APPEND todo ${lib})
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# korva_targets(dir out): the targets made in `dir` and below.
function(korva_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    korva_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Run once every target exists: runs moc only where a target needs it,
# gives the test programs' code its options, and each C++ target of the
# project the precompiled header that fits it.
function(korva_finish_targets)
  korva_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       OR t MATCHES "^korva_pch_")
      continue()
    endif()
    get_target_property(sources ${t} SOURCES)
    if(NOT sources MATCHES "\\.cpp")
      continue()
    endif()
    get_target_property(automoc ${t} AUTOMOC)
    if(automoc)
      korva_moc_if_needed(${t})
    endif()
    get_target_property(reuse ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    if(reuse)
      continue()  # a precompiled header of its own (korva_header_code)
    endif()
    korva_link_closure(${t} closure)
    set(donor korva_pch)
    if("GTest::gtest" IN_LIST closure)
      target_compile_options(${t} PRIVATE ${KORVA_TEST_OPTIONS})
      string(APPEND donor _test)
    endif()
    if(NOT KORVA_PCH OR NOT "Qt6::Core" IN_LIST closure OR NOT "Qt6::Sql" IN_LIST closure)
      continue()
    endif()
    if("Qt6::Widgets" IN_LIST closure)
      string(APPEND donor _widgets)
    else()
      string(APPEND donor _core)
    endif()
    if(TARGET ${donor})
      target_precompile_headers(${t} REUSE_FROM ${donor})
    endif()
  endforeach()
endfunction()

if(KORVA_PCH)
  korva_pch_donor(korva_pch_core HEADERS ${KORVA_PCH_CORE} LIBS Qt6::Core Qt6::Sql)
  korva_pch_donor(korva_pch_widgets HEADERS ${KORVA_PCH_CORE} ${KORVA_PCH_WIDGETS}
                  LIBS Qt6::Core Qt6::Sql Qt6::Widgets)
endif()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL korva_finish_targets)
