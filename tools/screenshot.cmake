# Screenshots of the real editor on a real processor:
#   build/tools/pindrel_screenshot out.png --size 1280x800 --scale 2 --form standalone --playing
add_executable(pindrel_screenshot ${CMAKE_CURRENT_LIST_DIR}/Screenshot.cpp)
target_link_libraries(pindrel_screenshot PRIVATE Pindrel)
target_include_directories(pindrel_screenshot PRIVATE $<TARGET_PROPERTY:Pindrel,INCLUDE_DIRECTORIES>)
target_compile_definitions(pindrel_screenshot PRIVATE $<TARGET_PROPERTY:Pindrel,COMPILE_DEFINITIONS>)

add_test(NAME screenshot.1280x800
    COMMAND pindrel_screenshot ${CMAKE_BINARY_DIR}/screenshot-1280x800.png --size 1280x800 --playing)
add_test(NAME screenshot.2400x1500x2
    COMMAND pindrel_screenshot ${CMAKE_BINARY_DIR}/screenshot-2400x1500x2.png --size 2400x1500 --scale 2
            --form standalone)
# Twelve rows with a bass track on track 9 and Kick's lane on its PITCH page.
add_test(NAME screenshot.rows
    COMMAND pindrel_screenshot ${CMAKE_BINARY_DIR}/screenshot-rows.png --size 1280x800 --tracks 4 --bass 1
            --select 0 --lane-mode pitch --key 9)
# The pattern bar in song mode with a seven-step chain, playing, one step's menu open and the
# reference-loop box analysing a loop; and at scale 2 with the loop's groove loaded.
add_test(NAME screenshot.song
    COMMAND pindrel_screenshot ${CMAKE_BINARY_DIR}/screenshot-song.png --size 1280x800 --playing
            --song "A A B A+Fill C C D+Fill" --step-menu 3 --groove loading)
add_test(NAME screenshot.song-groove-x2
    COMMAND pindrel_screenshot ${CMAKE_BINARY_DIR}/screenshot-song-groove-x2.png --size 1280x800 --scale 2
            --song "A A B A+Fill C C D+Fill" --groove loaded)
# The PRESETS menu open on a presets tree of the tool's own, and the save dialog at scale 2.
add_test(NAME screenshot.presets-menu
    COMMAND pindrel_screenshot ${CMAKE_BINARY_DIR}/screenshot-presets-menu.png --size 1280x800 --fixture-presets
            --open presets)
add_test(NAME screenshot.save-dialog
    COMMAND pindrel_screenshot ${CMAKE_BINARY_DIR}/screenshot-save-dialog.png --size 1280x800 --scale 2
            --fixture-presets --open save)
set_tests_properties(screenshot.1280x800 screenshot.2400x1500x2 screenshot.rows screenshot.song screenshot.song-groove-x2
    screenshot.presets-menu screenshot.save-dialog PROPERTIES TIMEOUT 120 LABELS window)
# The sound view's two pages with a loaded sample and a lit handle; the second with the BUS
# call-out open, at scale 2.
add_test(NAME screenshot.sound-env
    COMMAND pindrel_screenshot ${CMAKE_BINARY_DIR}/screenshot-sound-env.png --size 1280x800 --sound-page env
            --hover-handle 3 --param kick_hold=60 --param kick_decay=250 --param kick_start=8)
add_test(NAME screenshot.sound-filter
    COMMAND pindrel_screenshot ${CMAKE_BINARY_DIR}/screenshot-sound-filter.png --size 1280x800 --scale 2
            --sound-page filter --hover-handle 4 --param kick_lowcut=120 --param kick_lcres=40 --param kick_highcut=6000
            --param kick_tonegain=6 --bus-open)
set_tests_properties(screenshot.sound-env screenshot.sound-filter PROPERTIES TIMEOUT 120 LABELS window)
