# The long text bench's target, kept apart so that LongTextBench.sh can build it against an older
# tree too. It carries the program's resources and the white box's skin archive, as the setup's
# window tests do.
if(TARGET zvsetup_app)
  set(ZV_SETUP_BINARY_DIR ${PROJECT_BINARY_DIR}/setup)
  # The files where they are now, or where an older tree kept them.
  set(zv_white_skin_rc ${CMAKE_SOURCE_DIR}/tests/setup/wizard/WhiteSkin.rc.in)
  set(zv_setup_urls ${CMAKE_SOURCE_DIR}/setup/download/SetupUrls.cpp)
  if(NOT EXISTS ${zv_setup_urls})
    set(zv_white_skin_rc ${CMAKE_SOURCE_DIR}/tests/setup/app/WhiteSkin.rc.in)
    set(zv_setup_urls ${CMAKE_SOURCE_DIR}/setup/SetupUrls.cpp)
  endif()
  configure_file(${zv_white_skin_rc} ${CMAKE_CURRENT_BINARY_DIR}/LongTextBench.rc @ONLY)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/LongTextBench.rc PROPERTIES
    OBJECT_DEPENDS "${ZV_WHITE_MSGBOX_SKIN_ZIP};${ZV_SETUP_BINARY_DIR}/installer.rc")
  add_executable(LongTextBench
    ${CMAKE_CURRENT_BINARY_DIR}/LongTextBench.rc
    ${CMAKE_CURRENT_LIST_DIR}/LongTextBench.cpp
    ${zv_setup_urls})
  # The setup's headers by their names alone, from its folders as they are now and as they were
  # (all in setup/), so that one source builds in both.
  target_include_directories(LongTextBench PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/tests/core/scroll
    ${CMAKE_SOURCE_DIR}/setup/wizard)
  target_compile_definitions(LongTextBench PRIVATE ZV_AGREEMENT_BASE="${ZV_AGREEMENT_BASE}"
    ZV_DOWNLOAD_BASE="${ZV_DOWNLOAD_BASE}")
  target_link_libraries(LongTextBench PRIVATE zvsetup_app)
  target_link_options(LongTextBench PRIVATE -mconsole)
  add_dependencies(LongTextBench zvsetup_res)
endif()
