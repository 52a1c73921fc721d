# Everything the fuzz preset compiles is instrumented: the libraries for coverage and the
# sanitizers (fuzzer-no-link), the targets link libFuzzer's main (fuzz/CMakeLists.txt).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "The fuzz targets need clang (the \"fuzz\" preset sets it).")
endif()
set(ZOL_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_compile_options(-fsanitize=fuzzer-no-link ${ZOL_FUZZ_SANITIZERS} -g1)
add_link_options(${ZOL_FUZZ_SANITIZERS})
