# The drag-start benchmark runs once in CI, so it keeps building and working; its figure is read
# by hand (speed goals are never a test's pass or fail).
if(TARGET pindrel_bench)
    add_test(NAME bench.drag_start
        COMMAND pindrel_bench --benchmark_filter=BM_EditorDragStartAudioStems --benchmark_min_time=0.01)
    set_tests_properties(bench.drag_start PROPERTIES TIMEOUT 300 LABELS window
        FAIL_REGULAR_EXPRESSION "ERROR OCCURRED")
endif()
