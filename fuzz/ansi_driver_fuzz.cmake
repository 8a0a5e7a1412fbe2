vuepage_add_fuzzer(ansi_driver_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ansi_driver_fuzz.cpp LIBS pc_ansi)
