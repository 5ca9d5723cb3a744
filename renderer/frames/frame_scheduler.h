// Frames rendered side by side, as a host renders several frames at once: a few worker threads
// take the next frame number in order and run the work for it, while the calling thread hears
// of each finished frame (for progress). The work may hand its last part (writing the frame) to
// threads of its own, so the next frame renders meanwhile. After a failure or an interrupt no
// new frame is started; the frames already started finish, handed-on parts included. The
// failure reported is that of the lowest frame number that failed, so the message does not
// depend on thread timing.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "renderer/frames/frame_range.h"

namespace plinket {

struct ScheduleOutcome {
  std::int64_t frames_done = 0;
  bool interrupted = false;
  // The failure of the lowest failing frame, rethrown by the caller.
  std::exception_ptr failure;
};

// Starts one worker thread; throws when the system cannot start it.
using ThreadStarter = std::function<std::thread(std::function<void()>)>;

// Runs work(frame) for each frame of frames on `workers` threads; done(frame) is called on the
// calling thread after each frame whose work returned; should_stop is polled on the calling
// thread until the last frame is done. A thread that cannot be started leaves the frames to the
// threads that could; when none could, the frames are worked on the calling thread.
// start_thread starts each worker (a test's own starter can fail).
ScheduleOutcome RunFrames(const std::vector<std::int64_t>& frames, int workers,
                          const std::function<void(std::int64_t)>& work,
                          const std::function<void(std::int64_t)>& done,
                          const std::function<bool()>& should_stop,
                          const ThreadStarter& start_thread = nullptr);

// The same for count frames that next_frame gives one after the other (called under the
// scheduler's lock), so a run of millions of frames needs no list of them.
ScheduleOutcome RunFrames(std::int64_t count, const std::function<std::int64_t()>& next_frame,
                          int workers, const std::function<void(std::int64_t)>& work,
                          const std::function<void(std::int64_t)>& done,
                          const std::function<bool()>& should_stop,
                          const ThreadStarter& start_thread = nullptr);

// What is left of a frame's work once it is rendered, or empty when nothing is.
using FrameRest = std::function<void()>;

// The same with each frame's work in two parts: render(frame) on one of `workers` threads, then
// the rest it returns on one of `writers` threads of their own. A rendered frame waits until
// fewer than `writers` frames are queued or being written, so at most workers + writers frames
// are held at once however slow the writes. done(frame) comes after the rest. With writers 0,
// or when no writer thread can be started, the rest runs on the thread that rendered the frame.
// should_stop is asked under the scheduler's lock, so no frame is taken while it decides.
ScheduleOutcome RunFramePipeline(std::int64_t count,
                                 const std::function<std::int64_t()>& next_frame, int workers,
                                 int writers, const std::function<FrameRest(std::int64_t)>& render,
                                 const std::function<void(std::int64_t)>& done,
                                 const std::function<bool()>& should_stop,
                                 const ThreadStarter& start_thread = nullptr);

// Each call gives the next frame of frames in order, starting over after the last (for runs
// that repeat them); frames must not be empty.
std::function<std::int64_t()> WalkFrames(const FrameRange& frames);

}  // namespace plinket
