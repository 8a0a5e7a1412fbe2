vuepage_add_fuzzer(key_decoder_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/key_decoder_fuzz.cpp LIBS host_terminal)
