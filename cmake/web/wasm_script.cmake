# Writes the WebAssembly file WASM as the script SCRIPT, which hands its bytes
# (as hexadecimal text) to the page's stripsWasm.
file(READ ${WASM} bytes HEX)
file(WRITE ${SCRIPT} "stripsWasm('${bytes}');\n")
