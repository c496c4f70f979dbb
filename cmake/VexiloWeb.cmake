# The page: index.html, vexilo.js (with the page's own script in front) and
# vexilo.wasm; the demo workspace rides inside for a first visit.
set(web_dir "${PROJECT_SOURCE_DIR}/web")
add_executable(vexilo_web "${PROJECT_SOURCE_DIR}/apps/vexilo_web.cpp")
set_target_properties(vexilo_web PROPERTIES OUTPUT_NAME vexilo SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
target_link_libraries(vexilo_web PRIVATE vexilo_shell vexilo_host_web)
target_link_options(vexilo_web PRIVATE
  -fexceptions -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=0 -lidbfs.js
  "-sEXPORTED_FUNCTIONS=_main,_vexilo_key_down,_vexilo_key_strings,_vexilo_key_codes"
  "--pre-js=${web_dir}/vexilo_page.js"
  "--embed-file=${PROJECT_SOURCE_DIR}/demo@/demo")
set_property(TARGET vexilo_web APPEND PROPERTY LINK_DEPENDS "${web_dir}/vexilo_page.js")
configure_file("${web_dir}/index.html" "${CMAKE_BINARY_DIR}/index.html" COPYONLY)
