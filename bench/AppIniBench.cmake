# The APP.ini read bench's target, kept apart so that AppIniBench.sh can build it against an
# older tree too. Not a test: run it by hand (see README.md).
add_executable(AppIniBench ${CMAKE_CURRENT_LIST_DIR}/AppIniBench.cpp)
target_include_directories(AppIniBench PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(AppIniBench PRIVATE zvsetup_core)
target_link_options(AppIniBench PRIVATE -mconsole -municode)
