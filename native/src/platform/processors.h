// How much of the machine a burst of work may spread over.
#pragma once

namespace quillbee::platform {

// The processors this process may run on: its affinity mask (as `taskset`
// or a container limits it), else the ones online; at least 1.
unsigned usable_processors();

}  // namespace quillbee::platform
