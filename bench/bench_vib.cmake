# Vibration benchmarks. The source ends in .cc so that the *.cpp loop of
# bench/CMakeLists.txt leaves it out: it links the vibration logic only.
add_executable(bench_vib ${CMAKE_CURRENT_SOURCE_DIR}/bench_vib.cc)
target_link_libraries(bench_vib PRIVATE qhs_vibration benchmark::benchmark)
