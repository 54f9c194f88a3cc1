# The kit-file tests read the committed sounds from the source tree and run the
# kit generator's synthesis in-process to compare with them.
target_sources(pindrel_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/KitSynth.cpp ${CMAKE_SOURCE_DIR}/tools/KitMeasure.cpp)
target_compile_definitions(pindrel_tests PRIVATE PINDREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
