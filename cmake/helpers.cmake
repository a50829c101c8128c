# korva_library(name SOURCES ... LIBS ...): a library of one folder.
function(korva_library name)
  cmake_parse_arguments(A "SHARED" "" "SOURCES;LIBS;PUBLIC_INCLUDE" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
endfunction()

# korva_test(name [GUI] SOURCES ... LIBS ...): one GoogleTest executable, run
# by CTest with the offscreen Qt platform; GUI gives it a QApplication.
function(korva_test name)
  cmake_parse_arguments(A "GUI" "" "SOURCES;LIBS" ${ARGN})
  if(A_GUI)
    set(main ${PROJECT_SOURCE_DIR}/tests/support/mains/main_gui.cpp)
    set(extra Qt6::Widgets)
  else()
    set(main ${PROJECT_SOURCE_DIR}/tests/support/mains/main_core.cpp)
    set(extra)
  endif()
  add_executable(${name} ${A_SOURCES} ${main})
  target_link_libraries(${name} PRIVATE test_support ${A_LIBS} ${extra} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVA_BIN=${CMAKE_BINARY_DIR}/bin;KORVA_SOURCE=${PROJECT_SOURCE_DIR}"
    TIMEOUT 600)
endfunction()
