# The layout cost bench's target, kept apart so that LayoutCostBench.sh can build it against an
# older tree too.
add_executable(LayoutCostBench
  ${CMAKE_SOURCE_DIR}/tests/core/hostile/SkinCostInputs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LayoutCostBench.cpp)
target_include_directories(LayoutCostBench PRIVATE ${CMAKE_SOURCE_DIR}/tests/core/hostile
  ${CMAKE_SOURCE_DIR}/tests/core/scroll ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(LayoutCostBench PRIVATE zvui_core psapi)
target_link_options(LayoutCostBench PRIVATE -mconsole)
