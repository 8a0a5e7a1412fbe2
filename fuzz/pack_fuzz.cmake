vuepage_add_fuzzer(pack_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pack_fuzz.cpp LIBS host_gallery)
