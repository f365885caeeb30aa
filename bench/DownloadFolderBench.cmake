# The download folder bench's target, kept apart so that DownloadFolderBench.sh can build it
# against an older tree too. Not a test: run it by hand (see README.md).
add_executable(DownloadFolderBench ${CMAKE_CURRENT_LIST_DIR}/DownloadFolderBench.cpp)
# The setup's headers by their names alone, from its folders as they are now and as they were
# (all in setup/), so that one source builds in both.
target_include_directories(DownloadFolderBench PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/setup/download
  ${CMAKE_SOURCE_DIR}/setup/userfiles)
target_link_libraries(DownloadFolderBench PRIVATE zvsetup_core)
target_link_options(DownloadFolderBench PRIVATE -mconsole -municode)
