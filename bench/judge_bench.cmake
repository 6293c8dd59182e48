# SPDX-License-Identifier: MIT
# judge_bench: the count and its marks in the real view, offscreen, against
# the same marked document built in one pass in the same view, in turns.
add_executable(judge_bench ${CMAKE_CURRENT_LIST_DIR}/judge_bench.cpp)
target_link_libraries(judge_bench PRIVATE pelorin_ui)
set_target_properties(judge_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
