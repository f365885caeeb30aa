# The tiny rich edit bench's target, kept apart so that RichEditTinyBench.sh can build it against
# an older tree too.
add_executable(RichEditTinyBench ${CMAKE_CURRENT_LIST_DIR}/RichEditTinyBench.cpp)
target_include_directories(RichEditTinyBench PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/tests/controls)
target_link_libraries(RichEditTinyBench PRIVATE zvui_core psapi)
target_link_options(RichEditTinyBench PRIVATE -mconsole)
