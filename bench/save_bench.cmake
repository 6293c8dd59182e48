# SPDX-License-Identifier: MIT
# save_bench: a save beside many names of the shape of a save's new files,
# against a save beside none, in turns.
add_executable(save_bench ${CMAKE_CURRENT_LIST_DIR}/save_bench.cpp)
target_link_libraries(save_bench PRIVATE pelorin_system)
set_target_properties(save_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
