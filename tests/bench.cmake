# The reference-loop benchmarks run in CI once, briefly: their figures are printed, not judged.
# The window's benchmark opens an editor and needs the display the window tests have.
if(TARGET pindrel_bench)
    add_test(NAME bench.reference_loop
        COMMAND pindrel_bench --benchmark_filter=ReferenceLoop --benchmark_min_time=0.05)
    set_tests_properties(bench.reference_loop PROPERTIES TIMEOUT 300 LABELS window)
endif()
