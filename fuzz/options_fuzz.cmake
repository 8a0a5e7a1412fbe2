vuepage_add_fuzzer(options_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/options_fuzz.cpp LIBS host_options)
