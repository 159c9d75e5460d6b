#include "kit/decode_ahead.h"

#include "kit/gdiplus_session.h"

#include <objbase.h>
#include <process.h>

#include <algorithm>
#include <deque>

namespace SOUI {
namespace {

SRWLOCK g_lock = SRWLOCK_INIT;
CONDITION_VARIABLE g_changed = CONDITION_VARIABLE_INIT;  // a decoding ended
bool g_workerRunning = false;
// Decodings under way on other threads: the worker waits for them, so that two big strips
// are never decoded at once (each needs three copies of its pixels while it decodes).
int g_decodingHere = 0;
bool g_workerDecoding = false;  // the worker is inside a decoder

// A job's turn on the worker: its whole picture (or strip), or only a strip's first frame.
struct Turn {
  std::shared_ptr<SDecodeJob> job;
  bool firstFrame;
};

// Never destroyed: the worker may still be popping while the process exits.
std::deque<Turn>& Queue() {
  static auto* queue = new std::deque<Turn>();
  return *queue;
}

class LockHolder {
 public:
  LockHolder() { AcquireSRWLockExclusive(&g_lock); }
  ~LockHolder() { ReleaseSRWLockExclusive(&g_lock); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
};

// Called with the lock held; the caller holds a reference of its own.
void Unqueue(const SDecodeJob* job) {
  auto& queue = Queue();
  queue.erase(std::remove_if(queue.begin(), queue.end(), [job](const Turn& queued) { return queued.job.get() == job; }),
              queue.end());
}

// Single pictures go ahead of the strips still queued: they take a moment each, and a window's
// first drawing needs them; a strip's frame drawn before the worker is through with the strip is
// cut where it is drawn.
void Enqueue(Turn turn) {
  auto& queue = Queue();
  auto at = queue.end();
  if (!turn.job->CutsIntoFrames()) {
    at = std::find_if(queue.begin(), queue.end(), [](const Turn& queued) { return queued.job->CutsIntoFrames(); });
  }
  queue.insert(at, std::move(turn));
}

// The next turn, or one without a job (and the worker marked gone) when the queue is empty.
Turn NextTurn() {
  LockHolder hold;
  while (g_decodingHere > 0) SleepConditionVariableSRW(&g_changed, &g_lock, INFINITE, 0);
  if (Queue().empty()) {
    g_workerRunning = false;
    return Turn{nullptr, false};
  }
  Turn turn = std::move(Queue().front());
  Queue().pop_front();
  return turn;
}

unsigned __stdcall WorkerMain(void*) {
  // GDI+ may reach its codecs through COM.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  for (Turn turn = NextTurn(); turn.job; turn = NextTurn()) {
    if (turn.firstFrame) {
      turn.job->RunFirstFrameOnWorker();
    } else {
      turn.job->RunOnWorker();
    }
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}

}  // namespace

SDecodeJob::SDecodeJob(IImgDecoderFactory* decoder, std::vector<BYTE> encoded, int width, int height)
    : decoder_(decoder), encoded_(std::move(encoded)), width_(width), height_(height) {}

void SDecodeJob::CutIntoFrames(int count, bool vertical) {
  frameCount_ = count;
  framesVertical_ = vertical;
  if (count > 1) firstFrameState_ = State::kQueued;
}

// Called with the lock held.
void SDecodeJob::ForgetFirstFrame() {
  if (firstFrameState_ != State::kRunning) firstFrameState_ = State::kOver;
  firstFrame_.reset();
}

bool SDecodeJob::DecodeHere(SDecodedPicture& picture) {
  if (frameCount_ > 1) {
    picture.frames = SPictureFrames::Cut(encoded_.data(), encoded_.size(), frameCount_, framesVertical_);
    if (picture.frames) return true;
  }
  std::vector<uint32_t>& pixels = picture.pixels;
  int w = 0, h = 0;
  std::vector<uint32_t> decoded;
  if (!decoder_ || !decoder_->Decode(encoded_.data(), encoded_.size(), w, h, decoded)) return false;
  if (w != width_ || h != height_) return false;
  pixels.swap(decoded);
  return true;
}

void SDecodeJob::RunOnWorker() {
  {
    LockHolder hold;
    if (state_ != State::kQueued) return;
    state_ = State::kRunning;
    g_workerDecoding = true;
  }
  SDecodedPicture picture;
  const bool ok = DecodeHere(picture);
  {
    LockHolder hold;
    g_workerDecoding = false;
    result_ = std::move(picture);
    state_ = ok ? State::kDone : State::kFailed;
    if (ok) ForgetFirstFrame();  // the strip's frames have it
  }
  WakeAllConditionVariable(&g_changed);
}

void SDecodeJob::RunFirstFrameOnWorker() {
  {
    LockHolder hold;
    if (firstFrameState_ != State::kQueued || (state_ != State::kQueued && state_ != State::kRunning)) return;
    firstFrameState_ = State::kRunning;
  }
  // The encoded bytes never change once the job is made: other threads may read them meanwhile.
  std::shared_ptr<const SPictureFrames> frame =
      SPictureFrames::CutOne(encoded_.data(), encoded_.size(), frameCount_, framesVertical_, 0);
  {
    LockHolder hold;
    const bool wanted = state_ == State::kQueued || state_ == State::kRunning;
    firstFrameState_ = frame && wanted ? State::kDone : State::kOver;
    if (firstFrameState_ == State::kDone) firstFrame_ = std::move(frame);
  }
  WakeAllConditionVariable(&g_changed);
}

bool SDecodeJob::DrawFrameMeanwhile(int index, uint32_t* out) {
  std::shared_ptr<const SPictureFrames> first;
  {
    LockHolder hold;
    if (index == 0) {
      while (firstFrameState_ == State::kRunning) SleepConditionVariableSRW(&g_changed, &g_lock, INFINITE, 0);
      first = firstFrame_;
      // Cut here rather than waiting for the worker to get to it.
      if (firstFrameState_ == State::kQueued) firstFrameState_ = State::kOver;
    }
    if (state_ != State::kQueued && state_ != State::kRunning) return false;
  }
  const std::shared_ptr<const SPictureFrames> frame =
      first ? first : SPictureFrames::CutOne(encoded_.data(), encoded_.size(), frameCount_, framesVertical_, index);
  if (!frame) return false;
  frame->Draw(0, out);
  return true;
}

bool SDecodeJob::Take(SDecodedPicture& picture) {
  State found;
  {
    LockHolder hold;
    while (state_ == State::kRunning) SleepConditionVariableSRW(&g_changed, &g_lock, INFINITE, 0);
    found = state_;
    if (found == State::kDone) picture = std::move(result_);
    state_ = State::kOver;
    ForgetFirstFrame();
    Unqueue(this);
  }
  if (found == State::kDone) return true;
  if (found == State::kOver) return false;
  // Not started, or failed on the worker: decode here, exactly as without a worker.
  {
    LockHolder hold;
    ++g_decodingHere;
  }
  const bool ok = DecodeHere(picture);
  {
    LockHolder hold;
    --g_decodingHere;
  }
  WakeAllConditionVariable(&g_changed);
  return ok;
}

void SDecodeJob::Cancel() {
  LockHolder hold;
  while (state_ == State::kRunning) SleepConditionVariableSRW(&g_changed, &g_lock, INFINITE, 0);
  state_ = State::kOver;
  result_ = SDecodedPicture();
  ForgetFirstFrame();
  Unqueue(this);
}

// Runs before GDI+ shuts down, so that the worker is never inside a decoder then (a bitmap
// that is never released would otherwise keep its job queued to the end). What is still
// queued is decoded where it is taken, as without a worker.
static void StopDecodingAhead() {
  LockHolder hold;
  Queue().clear();
  while (g_workerDecoding) SleepConditionVariableSRW(&g_changed, &g_lock, INFINITE, 0);
}

void DecodeAhead(const std::shared_ptr<SDecodeJob>& job) {
  if (!job) return;
  GdiplusSession::AddCleanup(StopDecodingAhead);
  LockHolder hold;
  // A strip's first frame, which its animation shows at once, is cut alone before the strip:
  // that costs the inflating, a fraction of the whole cut.
  if (job->CutsIntoFrames()) Enqueue(Turn{job, true});
  Enqueue(Turn{job, false});
  if (g_workerRunning) return;
  const uintptr_t thread = _beginthreadex(nullptr, 0, WorkerMain, nullptr, 0, nullptr);
  if (thread == 0) return;
  g_workerRunning = true;
  CloseHandle(reinterpret_cast<HANDLE>(thread));
}

}  // namespace SOUI
