# Contact sheet of the look: paints every icon, knob, key cap, panel and
# property-driven control into one PNG.
#   ninja -C build contactsheet   ->  build/contact-sheet.png
add_executable(pindrel_contactsheet ${CMAKE_CURRENT_LIST_DIR}/ContactSheet.cpp)
target_link_libraries(pindrel_contactsheet PRIVATE Pindrel)
target_include_directories(pindrel_contactsheet PRIVATE $<TARGET_PROPERTY:Pindrel,INCLUDE_DIRECTORIES>)
target_compile_definitions(pindrel_contactsheet PRIVATE $<TARGET_PROPERTY:Pindrel,COMPILE_DEFINITIONS>)

add_custom_target(contactsheet
    COMMAND pindrel_contactsheet ${CMAKE_BINARY_DIR}/contact-sheet.png
    DEPENDS pindrel_contactsheet
    COMMENT "Painting the look's contact sheet into ${CMAKE_BINARY_DIR}/contact-sheet.png"
    VERBATIM)

# The sheet is painted in every test run too (its alert window needs a display).
add_test(NAME contactsheet COMMAND pindrel_contactsheet ${CMAKE_BINARY_DIR}/contact-sheet.png)
set_tests_properties(contactsheet PROPERTIES TIMEOUT 120 LABELS window)
