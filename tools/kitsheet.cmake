# Spectrogram sheet of the forty kit sounds with their measured figures.
#   ninja -C build kitsheet   ->  build/kit-sheet.png (and the figures on the console)
add_executable(pindrel_kitsheet
    ${CMAKE_CURRENT_LIST_DIR}/KitSheet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KitMeasure.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KitSynth.cpp)
target_link_libraries(pindrel_kitsheet PRIVATE Pindrel)
target_include_directories(pindrel_kitsheet PRIVATE $<TARGET_PROPERTY:Pindrel,INCLUDE_DIRECTORIES>)
target_compile_definitions(pindrel_kitsheet PRIVATE $<TARGET_PROPERTY:Pindrel,COMPILE_DEFINITIONS>
    PINDREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

add_custom_target(kitsheet
    COMMAND pindrel_kitsheet ${CMAKE_BINARY_DIR}/kit-sheet.png
    DEPENDS pindrel_kitsheet
    COMMENT "Painting the kit sounds' spectrograms into ${CMAKE_BINARY_DIR}/kit-sheet.png"
    VERBATIM)
