vuepage_add_fuzzer(pc_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pc_fuzz.cpp LIBS pc_machine viewer)
