// Pictures decoded on a worker thread before they are first drawn (kit-internal). Decoding a
// big animation strip takes from a tenth of a second to most of one; done on the UI thread
// when the strip first shows, it froze the window in mid-installation.
#ifndef NIVORA_KIT_DECODE_AHEAD_H
#define NIVORA_KIT_DECODE_AHEAD_H

#include <memory>
#include <vector>

#include "kit/picture_frames.h"
#include "kit/render.h"

namespace SOUI {

// What a decoding gives: the whole picture's pixels, or its frames.
struct SDecodedPicture {
  std::vector<uint32_t> pixels;
  std::shared_ptr<const SPictureFrames> frames;
};

// One picture's decoding, shared by its bitmap and the worker. The bitmap keeps the decoder
// alive: Cancel waits for a decoding under way, so the worker never outlives its decoder.
class SDecodeJob {
 public:
  SDecodeJob(IImgDecoderFactory* decoder, std::vector<BYTE> encoded, int width, int height);
  SDecodeJob(const SDecodeJob&) = delete;
  SDecodeJob& operator=(const SDecodeJob&) = delete;

  // A strip of `count` frames (stacked when vertical), to be cut into frames as it decodes
  // rather than decoded whole. Set before the job is handed to the worker.
  void CutIntoFrames(int count, bool vertical);
  bool CutsIntoFrames() const { return frameCount_ > 1; }
  int FrameCount() const { return frameCount_; }
  bool FramesVertical() const { return framesVertical_; }
  // While the strip waits for the worker or is being cut there: frame `index` drawn into `out`
  // (a frame's pixels, as SPictureFrames::Draw gives them), cut here on its own. The first frame
  // comes from the worker, which cuts it alone before the whole strip: waited for while the
  // worker cuts it. False when the worker is done with the strip (or it was taken), or the data
  // does not cut.
  bool DrawFrameMeanwhile(int index, uint32_t* out);
  // The picture, once: taken from the worker's result, waited for while the worker decodes,
  // decoded on the calling thread when the worker has not started (or failed). False when the
  // data does not decode to the size its header gave.
  bool Take(SDecodedPicture& picture);
  // The bitmap no longer wants the picture.
  void Cancel();
  // Decodes on the worker; skipped when the job was taken or cancelled meanwhile.
  void RunOnWorker();
  // Cuts the strip's first frame on the worker; skipped when it is no longer wanted.
  void RunFirstFrameOnWorker();

 private:
  enum class State { kQueued, kRunning, kDone, kFailed, kOver };
  bool DecodeHere(SDecodedPicture& picture);
  void ForgetFirstFrame();

  IImgDecoderFactory* decoder_;
  std::vector<BYTE> encoded_;
  int width_;
  int height_;
  int frameCount_ = 1;
  bool framesVertical_ = false;
  State state_ = State::kQueued;  // guarded by the queue's lock
  SDecodedPicture result_;        // the worker's
  // The first frame, cut ahead of the strip (guarded by the queue's lock): kQueued until the
  // worker cuts it, kOver once nobody waits for it.
  State firstFrameState_ = State::kOver;
  std::shared_ptr<const SPictureFrames> firstFrame_;
};

// Hands the job to the worker thread, which starts when there is work and ends when the queue
// is empty. Without a worker (the thread could not start) the job simply waits for Take. Single
// pictures go ahead of the strips; a strip's first frame is cut alone before the strip.
void DecodeAhead(const std::shared_ptr<SDecodeJob>& job);

}  // namespace SOUI

#endif
