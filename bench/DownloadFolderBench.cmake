# The download folder bench's target, kept apart so that DownloadFolderBench.sh can build it
# against an older tree too. Not a test: run it by hand (see README.md).
add_executable(DownloadFolderBench ${CMAKE_CURRENT_LIST_DIR}/DownloadFolderBench.cpp)
target_include_directories(DownloadFolderBench PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(DownloadFolderBench PRIVATE zvsetup_core)
target_link_options(DownloadFolderBench PRIVATE -mconsole -municode)
