// take_frame: one file's frames handed out, complete, to several threads.
#include <mutex>

#include "frames/frame_text.h"

namespace quenlix {

// Lines are read from the shared reader under the lock, but turned into values outside it, so
// threads can complete different frames at once. The end of the file or a failure sets the ended
// flag, and later calls then return false.
bool take_frame(SharedFrames& frames, Frame& frame)
{
    PendingValues pending;
    {
        std::lock_guard<std::mutex> guard(frames.lock);
        if (frames.ended)
            return false;
        try {
            if (!read_frame_lines(frames.reader, frame, pending)) {
                frames.ended = true;
                return false;
            }
        } catch (...) {
            frames.ended = true;
            throw;
        }
    }
    try {
        complete_frame(frame, pending);
    } catch (...) {
        // The guard above is already released here; stop_frames locks the same non-recursive
        // mutex.
        stop_frames(frames);
        throw;
    }
    return true;
}

// Frames whose lines another thread has already read are still completed, since the flag is
// checked only before reading.
void stop_frames(SharedFrames& frames)
{
    std::lock_guard<std::mutex> guard(frames.lock);
    frames.ended = true;
}

} // namespace quenlix
