# Includes point one way: engine/ includes nothing from sounds/ or ui/, sounds/ nothing from ui/.
add_test(NAME layers.include_direction
    COMMAND sh -c "! grep -nE '#include \"(sounds|ui|standalone)/' engine/*.h engine/*.cpp && ! grep -nE '#include \"(ui|standalone)/' sounds/*.h sounds/*.cpp"
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
