// Runs a piece of work once per row of a range on the host's worker threads, for its
// pixel iterators. Rows are handed out in increasing order, a short run of neighbouring rows at a
// time; a row that fails (or whose progress report asks to stop) ends the work on every later
// row not yet started, every earlier row is still worked, and the result is the failure of the
// lowest such row, so the answer does not depend on the thread count or the scheduling.
#pragma once

#include <functional>

#include "hostapi/pf_basic.h"

namespace simhost {

struct RowPool {
  // Works one row; a non-zero result is that row's failure.
  using RowWork = std::function<PF_Err(A_long row)>;
  // Told after each successful row how many rows are done; a non-zero result stops the run.
  using RowDone = std::function<PF_Err(A_long rows_done, A_long row_count)>;

  // Rows first .. first + row_count - 1 on up to thread_count threads (the calling thread is one
  // of them; 1 or less runs everything on it). Returns 0 or the lowest row's non-zero result.
  static PF_Err Run(int thread_count, A_long first, A_long row_count, const RowWork& work,
                    const RowDone& done);
};

}  // namespace simhost
