# Record parsers of the heat-stress monitor and sensor, and the pure parts of
# their protocol. Included by fuzz/CMakeLists.txt (clang only).
add_executable(fuzz_heat_records
  ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_heat_records.cpp
  ${QHS_FUZZ_ROOT}/src/heat/CalorvaRecords.cpp
  ${QHS_FUZZ_ROOT}/src/heat/CalorvaProtocol.cpp
  ${QHS_FUZZ_ROOT}/src/platform/Formats.cpp)
set_target_properties(fuzz_heat_records PROPERTIES AUTOMOC OFF)
target_include_directories(fuzz_heat_records PRIVATE ${QHS_FUZZ_ROOT}/src)
target_compile_options(fuzz_heat_records PRIVATE ${QHS_FUZZ_FLAGS})
target_link_options(fuzz_heat_records PRIVATE ${QHS_FUZZ_FLAGS})
target_link_libraries(fuzz_heat_records PRIVATE Qt6::Core)
