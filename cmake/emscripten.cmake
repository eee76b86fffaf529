# A build with emscripten (emcmake cmake -B build-web): the two programs in
# WebAssembly, run under node as command-line programs on the machine's own
# files, and the page of web/, which runs the same core in a browser.

# The core ends every run by throwing run_end; emscripten's default is to
# ignore exceptions, which turns the throw into an abort.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# emscripten's own choice of emulator passes node a flag that Node 20 refuses,
# and under Node 20 emscripten 3.1.6 loads its .wasm file with fetch, which
# cannot read a file: node runs without it.
find_program(POLYXY_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${POLYXY_NODE} --no-experimental-fetch)

# The command-line programs: the machine's file system as node sees it
# (NODERAWFS), memory that grows with the drawing, and the exit status of
# main handed to node.
function(polyxy_node_program target)
  target_link_options(${target} PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
endfunction()
