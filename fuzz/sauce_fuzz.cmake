vuepage_add_fuzzer(sauce_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sauce_fuzz.cpp LIBS host_sauce)
