# The page: index.html, vexilo.js (with the page's own scripts in front),
# vexilo.wasm, its icons, manifest and service worker, and the demo
# workspace packed for a first visit (demo.pack, fetched only then).
# scripts/web copies what is served into a folder of its own.
#
# Asyncify is limited to the functions that can be on the stack while the
# page waits: web/asyncify_functions.py finds them in a first link of the
# same code without Asyncify, and the program is linked again with only
# those instrumented.
set(web_dir "${PROJECT_SOURCE_DIR}/web")
set(page_scripts window_layout.js page_storage.js page_downloads.js vexilo_page.js)
set(exported _main _vexilo_key_down _vexilo_key_strings _vexilo_key_codes _vexilo_shown_colours
             _vexilo_selected_icon _vexilo_editor_marks)
list(JOIN exported "," exported)
set(page_link_options -fexceptions -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=0 -sMALLOC=emmalloc
    "-sEXPORTED_FUNCTIONS=${exported}")
list(APPEND page_link_options "--js-library=${web_dir}/web_syscalls.js")
set(page_link_depends "${web_dir}/web_syscalls.js")
foreach(script IN LISTS page_scripts)
  list(APPEND page_link_options "--pre-js=${web_dir}/${script}")
  list(APPEND page_link_depends "${web_dir}/${script}")
endforeach()

function(vexilo_page_program target output_dir)
  add_executable(${target} "${PROJECT_SOURCE_DIR}/apps/vexilo_web.cpp")
  set_target_properties(${target} PROPERTIES OUTPUT_NAME vexilo SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${output_dir}")
  target_link_libraries(${target} PRIVATE vexilo_shell vexilo_host_web)
  target_link_options(${target} PRIVATE ${page_link_options} ${ARGN})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${page_link_depends})
endfunction()

# The first link, for the analysis only: names kept, imports unminified.
set(analysis_dir "${CMAKE_BINARY_DIR}/asyncify-analysis")
vexilo_page_program(vexilo_web_analysis "${analysis_dir}" -sASYNCIFY=0 --profiling-funcs)
set(asyncify_list "${CMAKE_BINARY_DIR}/asyncify_functions.txt")
add_custom_command(
  OUTPUT "${asyncify_list}"
  COMMAND python3 "${web_dir}/asyncify_functions.py" "${analysis_dir}/vexilo.js" "${analysis_dir}/vexilo.wasm"
          "${asyncify_list}"
  DEPENDS vexilo_web_analysis "${web_dir}/asyncify_functions.py"
  COMMENT "Finding the functions that wait"
  VERBATIM)
add_custom_target(asyncify_functions DEPENDS "${asyncify_list}")

vexilo_page_program(vexilo_web "${CMAKE_BINARY_DIR}" -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
                    "-sASYNCIFY_ONLY=@${asyncify_list}")
add_dependencies(vexilo_web asyncify_functions)
set_property(TARGET vexilo_web APPEND PROPERTY LINK_DEPENDS "${asyncify_list}")

# The favicon and the manifest's icons: the program's own picture.
add_executable(make_site_icons "${PROJECT_SOURCE_DIR}/tools/web/make_site_icons.cpp")
target_link_libraries(make_site_icons PRIVATE vexilo_shell)
target_link_options(make_site_icons PRIVATE -fexceptions -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  -sWASM_ASYNC_COMPILATION=0)  # node 18 and later have a fetch that takes no file paths
set(site_icons "${CMAKE_BINARY_DIR}/favicon.png" "${CMAKE_BINARY_DIR}/icon-192.png" "${CMAKE_BINARY_DIR}/icon-512.png")
add_custom_command(
  OUTPUT ${site_icons}
  COMMAND node "$<TARGET_FILE:make_site_icons>" "${CMAKE_BINARY_DIR}"
  COMMAND python3 "${web_dir}/compress_png.py" ${site_icons}
  DEPENDS make_site_icons "${web_dir}/compress_png.py"
  COMMENT "Making the page's icons"
  VERBATIM)
add_custom_target(site_icons ALL DEPENDS ${site_icons})

file(GLOB_RECURSE demo_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/demo/*")
add_custom_command(
  OUTPUT "${CMAKE_BINARY_DIR}/demo.pack"
  COMMAND python3 "${web_dir}/pack_demo.py" "${PROJECT_SOURCE_DIR}/demo" "${CMAKE_BINARY_DIR}/demo.pack"
  DEPENDS ${demo_files} "${web_dir}/pack_demo.py"
  COMMENT "Packing the demo workspace"
  VERBATIM)
add_custom_target(demo_pack ALL DEPENDS "${CMAKE_BINARY_DIR}/demo.pack")

# index.html with web/page_early.js in its head, so that what the start
# waits for begins before anything else is fetched.
file(READ "${web_dir}/page_early.js" VEXILO_EARLY_SCRIPT)
configure_file("${web_dir}/index.html" "${CMAKE_BINARY_DIR}/index.html" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${web_dir}/page_early.js")
foreach(file manifest.webmanifest service_worker.js)
  configure_file("${web_dir}/${file}" "${CMAKE_BINARY_DIR}/${file}" COPYONLY)
endforeach()
