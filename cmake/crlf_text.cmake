# Run at build time, as "cmake -DIN=x -DOUT=y -P crlf_text.cmake": writes the
# text file IN as OUT with every line ended by CR LF, as Windows programs
# write text and as its editors show it. A line already so ended stays so.
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}.new" "${text}")
file(RENAME "${OUT}.new" "${OUT}")
