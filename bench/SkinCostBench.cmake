# The skin cost bench's target, kept apart so that SkinCostBench.sh can build it against an
# older tree too.
add_executable(SkinCostBench
  ${CMAKE_SOURCE_DIR}/tests/core/hostile/SkinCostInputs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkinCostBench.cpp)
target_include_directories(SkinCostBench PRIVATE ${CMAKE_SOURCE_DIR}/tests/core/hostile
  ${CMAKE_SOURCE_DIR}/tests/core/scroll ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(SkinCostBench PRIVATE zvui_core psapi)
target_link_options(SkinCostBench PRIVATE -mconsole)
