# Writes the GResource description of the page folder and the icons, compiles it to C source,
# and replaces OUTPUT only when the result differs (so the program relinks only when needed).
# Text files are stored compressed; packed character maps and images are stored as they are.
file(GLOB_RECURSE page_files RELATIVE ${PAGE_DIR} ${PAGE_DIR}/*)
list(SORT page_files)
file(MAKE_DIRECTORY ${WORK_DIR})

set(xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n")
string(APPEND xml "  <gresource prefix=\"/app/plicora/page\">\n")
foreach(file IN LISTS page_files)
  if(file MATCHES "\\.(html|css|js|mjs|json|txt|svg|ftl)$" OR file MATCHES "LICENSE")
    set(compression " compressed=\"true\"")
  else()
    set(compression "")
  endif()
  string(APPEND xml "    <file${compression}>${file}</file>\n")
endforeach()
string(APPEND xml "  </gresource>\n")
string(APPEND xml "  <gresource prefix=\"/app/plicora/icons\">\n")
foreach(size 16 24 32 48 64 128 256)
  string(APPEND xml "    <file alias=\"plicora-${size}.png\">${ICON_DIR}/plicora-${size}.png</file>\n")
endforeach()
string(APPEND xml "  </gresource>\n</gresources>\n")
file(WRITE ${WORK_DIR}/bundle.gresource.xml.new "${xml}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different
  ${WORK_DIR}/bundle.gresource.xml.new ${WORK_DIR}/bundle.gresource.xml)

execute_process(
  COMMAND ${COMPILER} --generate-source --c-name plicora_bundle --sourcedir=${PAGE_DIR}
    --target=${WORK_DIR}/bundle.c.new ${WORK_DIR}/bundle.gresource.xml
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "glib-compile-resources failed for ${PAGE_DIR}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WORK_DIR}/bundle.c.new ${OUTPUT})
