# ThreadSanitizer run of the sampler's hand-over stress test. It needs a build of its own,
# with everything compiled for the sanitizer:
#   cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Release -DPINDREL_SANITIZE=thread
#   ninja -C build-tsan pindrel_tests && ctest --test-dir build-tsan -L tsan
# In an ordinary build the same test runs unsanitised with the others.
if(PINDREL_SANITIZE STREQUAL "thread")
    add_test(NAME tsan.sampler_stress COMMAND pindrel_tests --gtest_filter=SamplerStress.*)
    set_tests_properties(tsan.sampler_stress PROPERTIES
        LABELS tsan
        TIMEOUT 600
        ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1")
endif()

# The processor under load: the audio block on one thread, GENERATE, slot switches and sample swaps on another.
if(PINDREL_SANITIZE STREQUAL "thread")
    add_test(NAME tsan.processor_stress COMMAND pindrel_tests --gtest_filter=RealTime.ProcessBlockNeverAllocates*)
    set_tests_properties(tsan.processor_stress PROPERTIES
        LABELS tsan
        TIMEOUT 900
        ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1")
endif()
