vuepage_add_fuzzer(font_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/font_fuzz.cpp LIBS host_picture)
