// One command as the host sends it: the records handed to the entry point (in_data, out_data,
// the parameter array, the output world, the extra record) and the host's bookkeeping of what
// the effect holds during it. Made by Host::NewCall, edited by a test as it likes, then run by
// Host::Run. Its address is the effect reference (in_data.effect_ref), so it never moves; the
// services find their host from it (simhost/core/call_host.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hostapi/pf_entry.h"
#include "simhost/core/rain_passes_sink.h"
#include "simhost/core/suite_key.h"
#include "simhost/pixels/layer_world_cache.h"
#include "simhost/pixels/world.h"
#include "simhost/threads/cache_line.h"

namespace simhost {

class CallHost;
class SmartSession;
class Call;

// The call a thread found last for an effect reference, its host, and the count of ended calls
// read before it was found. Before the first lookup the count is one the process never reaches,
// so nothing is remembered.
// Where the model exists (ELF), a thread-local read at a fixed offset from the thread pointer.
#if defined(__ELF__)
#define PLINKET_INITIAL_EXEC_TLS [[gnu::tls_model("initial-exec")]]
#else
#define PLINKET_INITIAL_EXEC_TLS
#endif

struct CallLookup {
  PF_ProgPtr effect_ref = nullptr;
  Call* call = nullptr;
  CallHost* host = nullptr;
  std::uint64_t calls_ended = ~std::uint64_t{0};
};

class Call {
 public:
  // Throws std::runtime_error when the process already runs kMaxLiveCalls calls.
  Call(CallHost& host, PF_Cmd cmd, uint64_t serial);
  ~Call();
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  static constexpr std::size_t kMaxLiveCalls = 256;

  // The live call behind an effect reference, or null. The reference is only compared with the
  // calls alive in the process, never read through, so a stale or foreign pointer is refused
  // rather than mistaken for a call. Inline, as every sample of every pixel asks: a thread keeps
  // the last call it found and trusts it while no call has ended since, since the samples of a
  // row all ask for the same call and, with many frames in flight, a scan walks many slots.
  static Call* FromEffectRef(PF_ProgPtr effect_ref) {
    const std::uint64_t ended = calls_ended_.load(std::memory_order_acquire);
    const CallLookup& last = last_lookup_;
    if (effect_ref != nullptr && last.effect_ref == effect_ref && last.calls_ended == ended) {
      return last.call;
    }
    return FindLiveCall(effect_ref, ended);
  }
  // What this thread found last for the reference, while no call has ended since; else null
  // (FromEffectRef then has the answer). Its call is the one FromEffectRef would give. A sample
  // reads its host from here, so the per-pixel path need not touch the call's own record.
  static const CallLookup* Remembered(PF_ProgPtr effect_ref) {
    const CallLookup& last = last_lookup_;
    return last.effect_ref == effect_ref &&
                   last.calls_ended == calls_ended_.load(std::memory_order_acquire)
               ? &last
               : nullptr;
  }

  // The smart-render session answering this call's checkouts, or null.
  SmartSession* smart_session() const { return smart_session_.load(std::memory_order_acquire); }
  void set_smart_session(SmartSession* session) {
    smart_session_.store(session, std::memory_order_release);
  }

  CallHost& host() const { return *host_; }
  uint64_t serial() const { return serial_; }
  PF_ProgPtr effect_ref() { return reinterpret_cast<PF_ProgPtr>(this); }

  // The input layer's world (the layer of parameter 0) and the output world, when the command
  // has them. Setting one replaces it; the output argument then points at the new world.
  World* input_world() { return input_world_ ? &*input_world_ : nullptr; }
  World* output_world() { return output_world_ ? &*output_world_ : nullptr; }
  void SetInputWorld(World world);
  void SetOutputWorld(World world);
  // An input world shared with other renders instead of one of the call's own (input_world()
  // is then null): the call's layer record describes it, with this pixel aspect ratio.
  void SetSharedInputWorld(std::shared_ptr<const SharedWorld> world,
                           PF_RationalScale pixel_aspect_ratio);
  // The record of element 0 for a render: the input world's, own or shared; null without one.
  const PF_EffectWorld* input_record() const;

  PF_Cmd cmd;
  PF_InData in_data{};
  PF_OutData out_data{};
  // Element 0 is the input layer; Run hands the entry point pointers to these, refreshing the
  // layer record of element 0 from the input world first.
  std::vector<PF_ParamDef> param_defs;
  std::vector<PF_ParamDef*> params;
  // The output argument: the output world for PF_Cmd_RENDER, else null. A test may null it.
  PF_LayerDef* output = nullptr;
  void* extra = nullptr;
  // Told of each progress report the call makes (the effect's own, and each row an iterator
  // finishes) as current of total, on the thread that made it, so several may tell at once;
  // empty: nobody listens, as nobody does but a program that shows progress.
  std::function<void(A_long current, A_long total)> progress_listener;
  // Told of each whole row of the call's output world that a pixel iterator has written (the
  // world and the row's number in it), on the thread that wrote it, so a program can take the row
  // on while it is still in that thread's cache; rows of other worlds, of part of a row, or of a
  // failed row are not told. Empty: nobody listens.
  std::function<void(const World& output, A_long row)> output_row_listener;
  // What a render is to hand out beside its pixels; null: nothing, and the rain passes suite is
  // not offered to it.
  RainPassesSink* rain_passes = nullptr;

  // What the effect holds during the call, kept by the host's services.
  enum class Release { kHeld, kAlreadyReleased, kNeverAcquired };
  void NoteSuiteAcquired(const SuiteKey& key);
  Release NoteSuiteReleased(const SuiteKey& key);
  enum class Checkin { kCheckedOut, kFailedCheckout, kUnknown };
  void NoteCheckout(const PF_ParamDef* def, PF_ParamIndex index, bool succeeded,
                    A_long what_time = 0, A_u_long time_scale = 0);
  Checkin NoteCheckin(const PF_ParamDef* def, PF_ParamIndex* index);
  // The parameter and time of a successful checkout into def that is not yet checked in.
  struct OpenCheckout {
    PF_ParamIndex index;
    A_long what_time;
    A_u_long time_scale;
  };
  std::optional<OpenCheckout> FindCheckout(const PF_ParamDef* def) const;
  // Descriptions of the suites and parameters still held, for the end of the call.
  std::vector<std::string> Leftovers() const;

 private:
  // The scan of the live calls, remembered for this thread with the count of ended calls read
  // before it.
  static Call* FindLiveCall(PF_ProgPtr effect_ref, std::uint64_t ended);
  // Counts the calls that have ended, each after its slot is free.
  alignas(kCacheLine) static inline std::atomic<std::uint64_t> calls_ended_{0};
  // Read for every pixel's sample. Initial-exec: in a shared object (the frei0r filter, the
  // renderer's file commands) the general model would make every read a call; this one reads it
  // at a fixed offset from the thread pointer, in the few bytes of static TLS the C library keeps
  // for objects loaded later.
  static inline constinit thread_local CallLookup last_lookup_ PLINKET_INITIAL_EXEC_TLS{};

  struct Checkout {
    PF_ParamIndex index;
    bool succeeded;
    A_long what_time;
    A_u_long time_scale;
  };

  CallHost* host_;
  std::atomic<SmartSession*> smart_session_{nullptr};
  uint64_t serial_;
  std::optional<World> input_world_;
  std::shared_ptr<const SharedWorld> shared_input_;
  PF_EffectWorld shared_input_record_{};
  std::optional<World> output_world_;

  mutable std::mutex mutex_;
  std::map<SuiteKey, int> held_suites_;
  std::set<SuiteKey> acquired_suites_;
  std::map<const PF_ParamDef*, Checkout> checkouts_;
};

}  // namespace simhost
