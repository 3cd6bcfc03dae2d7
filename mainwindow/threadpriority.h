#pragma once

// Background work (recognition, the whole decode of a shown photo) runs below the decoding and painting the
// user waits for. Lowers the calling thread to at least this nice value; on Linux the nice value belongs to
// each thread and threads started from it inherit it, so a library's own worker threads follow.
void lowerCurrentThreadPriority(int niceValue);
