// Who rendered a frame, for the records of a farm's log: the Slurm job and array task the
// process runs in (sbatch's own SLURM_JOB_ID, SLURM_ARRAY_JOB_ID and SLURM_ARRAY_TASK_ID, empty
// outside Slurm), the machine's host name and the chunk of the shot it renders ("3/6", empty
// without --chunk). plinket farm status reads them back to say where each frame failed.
#pragma once

#include <optional>
#include <string>

#include "renderer/frames/frame_range.h"

namespace plinket {

struct TaskIdentity {
  std::string job;
  std::string array_job;
  std::string array_task;
  std::string host;
  std::string chunk;
};

// This process's, from its environment and the run's chunk.
TaskIdentity ThisTask(const std::optional<ChunkChoice>& chunk);

}  // namespace plinket
