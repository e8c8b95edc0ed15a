# Record readers of the vibration meter (LEGADO and V3) and the pure parts of
# its protocol. Included by fuzz/CMakeLists.txt (clang only).
add_executable(fuzz_vib_records
  ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_vib_records.cpp
  ${QHS_FUZZ_ROOT}/src/vibration/VibRecords.cpp
  ${QHS_FUZZ_ROOT}/src/vibration/VibText.cpp
  ${QHS_FUZZ_ROOT}/src/vibration/VibProtocol.cpp
  ${QHS_FUZZ_ROOT}/src/platform/DbValue.cpp)
set_target_properties(fuzz_vib_records PROPERTIES AUTOMOC OFF)
target_include_directories(fuzz_vib_records PRIVATE ${QHS_FUZZ_ROOT}/src)
target_compile_options(fuzz_vib_records PRIVATE ${QHS_FUZZ_FLAGS})
target_link_options(fuzz_vib_records PRIVATE ${QHS_FUZZ_FLAGS})
target_link_libraries(fuzz_vib_records PRIVATE Qt6::Core)
