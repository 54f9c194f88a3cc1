# Drags between two programs on a display of their own: the real editor's tiles and row handles
# (pindrel_dragsource) dropped on a window of another process (pindrel_droptarget), driven with
# xdotool; the dropped files are read back by check-export-files.py.
#     ctest --test-dir build -R drag.between_programs
find_program(PINDREL_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT PINDREL_SYSTEM_PYTHON)
    find_program(PINDREL_SYSTEM_PYTHON python3 REQUIRED)
endif()

add_executable(pindrel_dragsource ${CMAKE_CURRENT_LIST_DIR}/DragSource.cpp)
pindrel_use_shared_code(pindrel_dragsource)
add_executable(pindrel_droptarget ${CMAKE_CURRENT_LIST_DIR}/DropTarget.cpp)
pindrel_use_shared_code(pindrel_droptarget)

add_test(NAME drag.between_programs
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/drag-check.sh $<TARGET_FILE:pindrel_dragsource>
            $<TARGET_FILE:pindrel_droptarget> ${PINDREL_SYSTEM_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/check-export-files.py)
set_tests_properties(drag.between_programs PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77 LABELS window)
