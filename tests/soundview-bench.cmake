# The sound view's benchmarks run once in CI, briefly, so that they keep working; their
# figures are read by hand, never checked.
if(TARGET pindrel_bench)
    add_test(NAME bench.soundview
        COMMAND pindrel_bench --benchmark_filter=SoundView --benchmark_min_time=0.01)
    set_tests_properties(bench.soundview PROPERTIES TIMEOUT 300)
endif()
