vuepage_add_fuzzer(driver_paths_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/driver_paths_fuzz.cpp LIBS pc_ansi)
