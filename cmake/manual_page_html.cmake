# Run at build time, as "cmake -DMANDOC=... -DPAGE=x.1 -DHTML=x.html -P
# manual_page_html.cmake": writes a manual page as one HTML file, its style
# inside, which any browser opens, in CR LF lines as the zip's other texts.
# Through a script, as a build command has no portable way to send a
# program's output to a file.
execute_process(COMMAND "${MANDOC}" -T html "${PAGE}" OUTPUT_FILE "${HTML}.lf"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${HTML}.lf")
  message(FATAL_ERROR "mandoc -T html ${PAGE}: ${status}")
endif()
set(IN "${HTML}.lf")
set(OUT "${HTML}")
include("${CMAKE_CURRENT_LIST_DIR}/crlf_text.cmake")
file(REMOVE "${HTML}.lf")
