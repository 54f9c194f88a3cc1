# ThreadSanitizer runs of the tests whose threads meet: the sampler's hand-over, the processor
# under load and the update check. They need a build of their own, with everything compiled
# for the sanitizer:
#   cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Release -DPINDREL_SANITIZE=thread
#   ninja -C build-tsan pindrel_tests && ctest --test-dir build-tsan -L tsan
# In an ordinary build the same tests run unsanitised with the others.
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

# The update check's threads: the checker, the watch that cancels a fetch at its deadline, and
# the cancel from the last window's close, against the loopback server. The window's cases need
# a display of their own.
if(PINDREL_SANITIZE STREQUAL "thread")
    add_test(NAME tsan.update_check
        COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:pindrel_tests>
                --gtest_filter=UpdateCheck.*:UpdateNotice.*:UpdateChecker.*)
    set_tests_properties(tsan.update_check PROPERTIES
        LABELS tsan
        TIMEOUT 900
        ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1")
endif()
