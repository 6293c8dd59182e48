# SPDX-License-Identifier: MIT
# search_bench: the start-up search on a given folder, timed. It links the
# engine only; for --qt-pump it runs search_bench_qt, the same program with a
# real window whose events are handled once per folder.
add_executable(search_bench ${CMAKE_CURRENT_LIST_DIR}/search_bench.cpp)
target_link_libraries(search_bench PRIVATE pelorin_system)
add_executable(search_bench_qt ${CMAKE_CURRENT_LIST_DIR}/search_bench.cpp)
target_link_libraries(search_bench_qt PRIVATE pelorin_ui pelorin_system)
target_compile_definitions(search_bench_qt PRIVATE SEARCH_BENCH_QT)
add_dependencies(search_bench search_bench_qt)
set_target_properties(search_bench search_bench_qt PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
