#pragma once

namespace zelvora {

// The process's allocator, set once at start-up before anything else runs. Where the program is
// linked with mimalloc (every build but the sanitizers' and the fuzzer's), mimalloc serves every
// allocation of the process, Qt's included, and from here on takes its memory from the system in
// 2 MiB pages where the system gives them on request (transparent huge pages): the first frame's
// fonts and pixels and a large query's records fault in by 2 MiB instead of by 4 KiB, and that
// memory stays with the process when freed, ready for the next query. Only documented options
// are used; nothing depends on how an allocator lays out its memory.
void tuneAllocator();

}  // namespace zelvora
