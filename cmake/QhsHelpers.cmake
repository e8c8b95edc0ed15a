# qhs_library(NAME SOURCES ... LINKS ...)
#   One library per layer; the link list is the layer's contract. Logic
#   libraries link Qt Core/Sql/SerialPort (Gui only to paint); screens add Widgets.
function(qhs_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# qhs_test(NAME SOURCES ... LINKS ... [GUI] [DB])
#   A GoogleTest binary run headless. GUI tests get a QApplication, the rest a
#   QCoreApplication (tests/support/qt_gtest_main.cpp).
#   DB: the binary works on the working database; it runs a second time as
#   NAME_pg against a throw-away PostgreSQL cluster (tests/pg/) when
#   QHS_TEST_POSTGRES is on.
function(qhs_test name)
  cmake_parse_arguments(ARG "GUI;DB" "TIMEOUT" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE qhs_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE qhs_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(env "QT_QPA_PLATFORM=offscreen;QHS_SOURCE_DIR=${PROJECT_SOURCE_DIR};QHS_SIM=$<TARGET_FILE:qhs-cli>")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT})
  if(ARG_DB AND QHS_TEST_POSTGRES)
    add_test(NAME ${name}_pg COMMAND ${name})
    set_tests_properties(${name}_pg PROPERTIES
      ENVIRONMENT "${env};QHS_TEST_PG=${QHS_TEST_PG_URL};QHS_TEST_PG_SENHA=${QHS_TEST_PG_SENHA_URL};QHS_TEST_PG_SENHA_VALOR=qhs-teste"
      FIXTURES_REQUIRED qhs_pg
      LABELS postgresql
      TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()

# qhs_folder_library(NAME DIR LINKS ...)
#   A layer library made of the .cpp files of one folder (not its subfolders).
#   Files added to the folder join the library at the next configure.
function(qhs_folder_library name dir)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
  list(FILTER srcs EXCLUDE REGEX ".*/main\\.cpp$")
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX ".*\\.cpp$")
  if(cpps)
    qhs_library(${name} SOURCES ${srcs} LINKS ${ARG_LINKS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
  endif()
endfunction()
