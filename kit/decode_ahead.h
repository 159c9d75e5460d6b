// Pictures decoded on a worker thread before they are first drawn (kit-internal). Decoding a
// big animation strip takes from a tenth of a second to most of one; done on the UI thread
// when the strip first shows, it froze the window in mid-installation.
#ifndef NIVORA_KIT_DECODE_AHEAD_H
#define NIVORA_KIT_DECODE_AHEAD_H

#include <memory>
#include <vector>

#include "kit/render.h"

namespace SOUI {

// One picture's decoding, shared by its bitmap and the worker. The bitmap keeps the decoder
// alive: Cancel waits for a decoding under way, so the worker never outlives its decoder.
class SDecodeJob {
 public:
  SDecodeJob(IImgDecoderFactory* decoder, std::vector<BYTE> encoded, int width, int height);
  SDecodeJob(const SDecodeJob&) = delete;
  SDecodeJob& operator=(const SDecodeJob&) = delete;

  // The pixels, once: taken from the worker's result, waited for while the worker decodes,
  // decoded on the calling thread when the worker has not started (or failed). False when the
  // data does not decode to the size its header gave.
  bool Take(std::vector<uint32_t>& pixels);
  // The bitmap no longer wants the picture.
  void Cancel();
  // Decodes on the worker; skipped when the job was taken or cancelled meanwhile.
  void RunOnWorker();

 private:
  enum class State { kQueued, kRunning, kDone, kFailed, kOver };
  bool DecodeHere(std::vector<uint32_t>& pixels);

  IImgDecoderFactory* decoder_;
  std::vector<BYTE> encoded_;
  int width_;
  int height_;
  State state_ = State::kQueued;  // guarded by the queue's lock
  std::vector<uint32_t> pixels_;  // the worker's result
};

// Hands the job to the worker thread, which starts when there is work and ends when the queue
// is empty. Without a worker (the thread could not start) the job simply waits for Take.
void DecodeAhead(const std::shared_ptr<SDecodeJob>& job);

}  // namespace SOUI

#endif
