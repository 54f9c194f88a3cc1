# Loudness, true peak and balance of the fixed 2-step groove rendered in each built-in kit, with a
# reference groove from Debian's hydrogen-drumkits samples when that package is installed:
#     ninja -C build pindrel_groovemeasure && build/tools/pindrel_groovemeasure
add_executable(pindrel_groovemeasure ${CMAKE_CURRENT_LIST_DIR}/GrooveMeasure.cpp ${CMAKE_CURRENT_LIST_DIR}/KitMeasure.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KitSynth.cpp)
pindrel_use_shared_code(pindrel_groovemeasure)
