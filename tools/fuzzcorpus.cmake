# Writes the state fuzzer's seed corpus (tests/fuzz/corpus).
add_executable(pindrel_fuzzcorpus ${CMAKE_CURRENT_SOURCE_DIR}/MakeFuzzCorpus.cpp)
target_link_libraries(pindrel_fuzzcorpus PRIVATE Pindrel)
target_include_directories(pindrel_fuzzcorpus PRIVATE $<TARGET_PROPERTY:Pindrel,INCLUDE_DIRECTORIES>)
target_compile_definitions(pindrel_fuzzcorpus PRIVATE $<TARGET_PROPERTY:Pindrel,COMPILE_DEFINITIONS>)
