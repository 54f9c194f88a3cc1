# Export files read back by outside readers: the tool exports a fixed groove, then
# check-export-files.py reads the MIDI files with mido and walks the WAV files' chunks.
#     ctest --test-dir build -R export.files
add_executable(pindrel_exportfiles ${CMAKE_CURRENT_LIST_DIR}/ExportFiles.cpp)
pindrel_use_shared_code(pindrel_exportfiles)

# Debian's interpreter first: python3-mido is a Debian package.
find_program(PINDREL_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT PINDREL_SYSTEM_PYTHON)
    find_program(PINDREL_SYSTEM_PYTHON python3 REQUIRED)
endif()

add_test(NAME export.files
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/export-check.sh $<TARGET_FILE:pindrel_exportfiles>
            ${PINDREL_SYSTEM_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/check-export-files.py)
set_tests_properties(export.files PROPERTIES TIMEOUT 120)
