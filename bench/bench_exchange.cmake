# Exchange files benchmark. Its source ends in .cc so that the *.cpp loop of
# bench/CMakeLists.txt leaves it out: it links the exchange library (and the
# tests' TableGram encoder) only, not the program's screens.
add_executable(bench_exchange ${CMAKE_CURRENT_SOURCE_DIR}/bench_exchange.cc
  ${PROJECT_SOURCE_DIR}/tests/exchange/AdtgTestEncoder.cpp)
target_include_directories(bench_exchange PRIVATE ${PROJECT_SOURCE_DIR}/tests/exchange)
target_link_libraries(bench_exchange PRIVATE qhs_exchange benchmark::benchmark)
