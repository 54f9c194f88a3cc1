# The state fuzzer, built only in a clang build configured with -DPINDREL_FUZZ=ON
# (tools/run-fuzz.sh does it).
if(PINDREL_FUZZ)
    add_executable(pindrel_fuzz_state ${CMAKE_SOURCE_DIR}/tests/fuzz/StateFuzzer.cpp)
    pindrel_use_shared_code(pindrel_fuzz_state)
    target_link_options(pindrel_fuzz_state PRIVATE -fsanitize=fuzzer)
endif()
