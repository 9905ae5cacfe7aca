#pragma once

// The threads the toolkit starts and cannot do without, and the room for them.
//
// Qt starts threads of its own and waits for each without a time limit: the display
// connection's reader, the session bus's (for the accessibility bridge, made with the first
// window) and its pool's, on which it paints and converts large images. A thread that cannot
// be started (a limit on processes, memory or open files) leaves the program waiting forever
// for it. Where such a limit is low, the program makes sure at start that these threads can
// be had and starts them before any of its own; its own threads do without when there is no
// room left (the work is done on the calling thread, or there is no sound).
namespace quorvex::threads {

// Whether the process runs under a limit low enough for its threads to reach: on processes
// (`ulimit -u`), address space or data (`-v`, `-d`), or open files (`-n`).
bool limited();

// Where the address space is limited, lets all threads allocate from one heap: a thread's
// own would take 64 MB of the address space with its first allocation.
void shareHeap();

// Whether the toolkit's threads can be started beside the calling thread, each with the
// descriptor its event loop takes. Call before the application object, where limited().
bool roomForToolkit();

// Sizes Qt's pool of threads: a few threads at most; where limited(), one, started now and
// kept for the whole run, so that painting never waits for a thread not yet started. Call
// once the application object exists.
void keepPool();

}  // namespace quorvex::threads
