# The instrument: one shared-code library, the VST3 and the standalone program.

# The maker's addresses, placeholders on nemorra.example until the site exists. The window
# checks the version endpoint for a newer version once a day (an empty endpoint builds a
# program that never asks) and opens the others from its HELP menu; download addresses from
# outside must lie under the site root.
set(PINDREL_SITE_ROOT "https://nemorra.example/" CACHE STRING "Site root: every address fetched or opened lies under it")
set(PINDREL_UPDATE_URL "https://nemorra.example/pindrel/version.json" CACHE STRING "Version endpoint (JSON), or empty")
set(PINDREL_ACCOUNT_URL "https://nemorra.example/account/downloads" CACHE STRING "Account download page")
set(PINDREL_GUIDE_URL "https://nemorra.example/pindrel/guide" CACHE STRING "User guide page")
set(PINDREL_SUPPORT_MAIL "support@nemorra.example" CACHE STRING "Support mail address")
set(PINDREL_SITE_NAME "nemorra.example" CACHE STRING "The site's name in the window's texts")
set(pindrel_address_pattern "^https://[A-Za-z0-9.-]+(:[0-9]+)?(/[A-Za-z0-9._~/%-]*)?$")
foreach(setting PINDREL_SITE_ROOT PINDREL_ACCOUNT_URL PINDREL_GUIDE_URL)
    if(NOT ${setting} MATCHES "${pindrel_address_pattern}")
        message(FATAL_ERROR "${setting} must be an https address of letters, digits and -._~/%: ${${setting}}")
    endif()
endforeach()
if(NOT PINDREL_UPDATE_URL STREQUAL "" AND NOT PINDREL_UPDATE_URL MATCHES "${pindrel_address_pattern}")
    message(FATAL_ERROR "PINDREL_UPDATE_URL must be empty or an https address: ${PINDREL_UPDATE_URL}")
endif()
if(NOT PINDREL_SUPPORT_MAIL MATCHES "^[A-Za-z0-9._+-]+@[A-Za-z0-9.-]+$")
    message(FATAL_ERROR "PINDREL_SUPPORT_MAIL must be a plain mail address: ${PINDREL_SUPPORT_MAIL}")
endif()
if(NOT PINDREL_SITE_NAME MATCHES "^[A-Za-z0-9 ._-]+$")
    message(FATAL_ERROR "PINDREL_SITE_NAME must be letters, digits, spaces and ._-: ${PINDREL_SITE_NAME}")
endif()

juce_add_plugin(Pindrel
    PRODUCT_NAME "Pindrel"
    COMPANY_NAME "Nemorra Audio"
    COMPANY_WEBSITE "${PINDREL_SITE_ROOT}"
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

include(cmake/VST3ViewKeys.cmake)

file(GLOB_RECURSE PINDREL_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/engine/*.cpp
    ${CMAKE_SOURCE_DIR}/sounds/*.cpp
    ${CMAKE_SOURCE_DIR}/ui/*.cpp
    ${CMAKE_SOURCE_DIR}/standalone/*.cpp)
target_sources(Pindrel PRIVATE ${PINDREL_SOURCES})
# Only the file that holds them compiles again when an address changes.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/ui/editor/UpdateAddresses.cpp APPEND PROPERTY COMPILE_DEFINITIONS
    PINDREL_SITE_ROOT="${PINDREL_SITE_ROOT}" PINDREL_UPDATE_URL="${PINDREL_UPDATE_URL}"
    PINDREL_ACCOUNT_URL="${PINDREL_ACCOUNT_URL}" PINDREL_GUIDE_URL="${PINDREL_GUIDE_URL}"
    PINDREL_SUPPORT_MAIL="${PINDREL_SUPPORT_MAIL}" PINDREL_SITE_NAME="${PINDREL_SITE_NAME}")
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
