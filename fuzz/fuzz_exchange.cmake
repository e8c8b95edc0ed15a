# Readers of exchange files (ADTG and XML) and the XML writer.
add_executable(fuzz_exchange_readers ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_exchange_readers.cpp
  ${QHS_FUZZ_ROOT}/src/exchange/AdtgReader.cpp ${QHS_FUZZ_ROOT}/src/exchange/RowsetXml.cpp
  ${QHS_FUZZ_ROOT}/src/exchange/ExchangeTable.cpp ${QHS_FUZZ_ROOT}/src/exchange/ExchangeFile.cpp)
set_target_properties(fuzz_exchange_readers PROPERTIES AUTOMOC OFF)
target_include_directories(fuzz_exchange_readers PRIVATE ${QHS_FUZZ_ROOT}/src)
target_compile_options(fuzz_exchange_readers PRIVATE ${QHS_FUZZ_FLAGS})
target_link_options(fuzz_exchange_readers PRIVATE ${QHS_FUZZ_FLAGS})
target_link_libraries(fuzz_exchange_readers PRIVATE Qt6::Core)
