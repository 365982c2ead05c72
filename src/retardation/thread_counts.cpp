// The one counter that hands the lanes of every ThreadCounts out to threads.
#include "retardation/thread_counts.h"

namespace mavo {

std::atomic<std::size_t> nextCountLane{0};

}  // namespace mavo
