# Run at build time, as "cmake -DMANDOC=... -DPAGE=x.1 -DHTML=x.html -P
# manual_page_html.cmake": writes a manual page as one HTML file, its style
# inside, which any browser opens. Through a script, as a build command has
# no portable way to send a program's output to a file.
execute_process(COMMAND "${MANDOC}" -T html "${PAGE}" OUTPUT_FILE "${HTML}.new"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${HTML}.new")
  message(FATAL_ERROR "mandoc -T html ${PAGE}: ${status}")
endif()
file(RENAME "${HTML}.new" "${HTML}")
