find_package(ZLIB REQUIRED)
vuepage_add_fuzzer(png_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/png_fuzz.cpp
  LIBS host_picture ZLIB::ZLIB)
