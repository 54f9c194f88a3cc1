# Generator of the built-in kit sounds (resources/kits). Run it by hand:
#     ninja -C build pindrel_kitgen && build/tools/pindrel_kitgen_artefacts/Release/pindrel_kitgen resources/kits
juce_add_console_app(pindrel_kitgen PRODUCT_NAME "pindrel_kitgen")
target_sources(pindrel_kitgen PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/KitGenerator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KitSynth.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KitMeasure.cpp)
target_include_directories(pindrel_kitgen PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(pindrel_kitgen PRIVATE
    JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_REPORT_APP_USAGE=0)
target_link_libraries(pindrel_kitgen PRIVATE
    juce::juce_audio_formats
    PkgConfig::SYSCODECS
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)
