vuepage_add_fuzzer(snapshot_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/snapshot_fuzz.cpp LIBS host_headless)
