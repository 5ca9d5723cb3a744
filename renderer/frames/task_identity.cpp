/*
 * Gathers the identity from environment variables and the system's host name, leaving a field
 * empty, without throwing, when its source gives nothing.
 */
#include "renderer/frames/task_identity.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace plinket {

namespace {

std::string Environment(const char* name) {
  // A null pointer must not reach std::string's constructor.
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string HostName() {
  // Zeroed, with the last byte withheld from gethostname, so a truncated name still ends in a
  // null.
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) {
    return {};
  }
  return name;
}

}  // namespace

TaskIdentity ThisTask(const std::optional<ChunkChoice>& chunk) {
  TaskIdentity identity;
  identity.job = Environment("SLURM_JOB_ID");
  identity.array_job = Environment("SLURM_ARRAY_JOB_ID");
  identity.array_task = Environment("SLURM_ARRAY_TASK_ID");
  identity.host = HostName();
  if (chunk) {
    identity.chunk = std::to_string(chunk->index) + "/" + std::to_string(chunk->count);
  }
  return identity;
}

}  // namespace plinket
