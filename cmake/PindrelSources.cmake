# The instrument: one shared-code library, the VST3 and the standalone program.

juce_add_plugin(Pindrel
    PRODUCT_NAME "Pindrel"
    COMPANY_NAME "Nemorra Audio"
    COMPANY_WEBSITE "https://nemorra.audio"
    BUNDLE_ID "audio.nemorra.pindrel"
    VERSION ${PROJECT_VERSION}
    FORMATS VST3 Standalone
    PLUGIN_MANUFACTURER_CODE Nmra
    PLUGIN_CODE Pndr
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT TRUE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Instrument Drum
    NEEDS_CURL TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE)

file(GLOB_RECURSE PINDREL_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/engine/*.cpp
    ${CMAKE_SOURCE_DIR}/sounds/*.cpp
    ${CMAKE_SOURCE_DIR}/ui/*.cpp
    ${CMAKE_SOURCE_DIR}/standalone/*.cpp)
target_sources(Pindrel PRIVATE ${PINDREL_SOURCES})
target_include_directories(Pindrel PUBLIC ${CMAKE_SOURCE_DIR})

# Embedded kit sounds and fonts.
file(GLOB PINDREL_RESOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/resources/kits/*.flac
    ${CMAKE_SOURCE_DIR}/resources/fonts/*.ttf)
list(SORT PINDREL_RESOURCES)
if(PINDREL_RESOURCES)
    juce_add_binary_data(PindrelResources HEADER_NAME PindrelResources.h NAMESPACE PindrelResources
        SOURCES ${PINDREL_RESOURCES})
    set_target_properties(PindrelResources PROPERTIES POSITION_INDEPENDENT_CODE ON)
    # The framework's rule watches only the list of names; re-embed when a file's contents change.
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_PindrelResources/JuceLibraryCode/BinaryData1.cpp
        APPEND DEPENDS ${PINDREL_RESOURCES})
    target_link_libraries(Pindrel PRIVATE PindrelResources)
    target_compile_definitions(Pindrel PUBLIC PINDREL_HAS_RESOURCES=1)
endif()

target_compile_definitions(Pindrel PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    # The standalone program runs its own application class (standalone/PindrelStandaloneApp).
    JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)

target_link_libraries(Pindrel
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_formats
        juce::juce_audio_devices
        juce::juce_audio_processors
        juce::juce_data_structures
        juce::juce_gui_extra
        PkgConfig::SYSCODECS
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

if(PINDREL_TESTS)
    enable_testing()
    add_subdirectory(tests)
    add_subdirectory(tools)
endif()
