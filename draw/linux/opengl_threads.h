// Mesa's software OpenGL under a process limit (ulimit -u).
#pragma once

// Ends the program with its own line where SDL, about to start, would draw
// through Mesa's llvmpipe with more threads than the process limit leaves:
// llvmpipe waits for ever for those it could not start, behind a black window.
void refuse_opengl_without_threads();
