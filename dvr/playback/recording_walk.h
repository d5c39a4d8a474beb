// The walk of the recording tree for a search: the hour folders of the range, newest first,
// shared out among a few walking threads (years of hour folders are hundreds of thousands of
// folders to open, and one thread waits on each in turn), their recordings handed on in packed
// batches. The search runs on a worker of its own; a new search cancels and joins the one
// before, so two walks never fill one list.
#pragma once

#include <functional>

#include "dvr/playback/recording_batch.h"
#include "dvr/playback/recording_search.h"
#include "dvr/playback/walk_worker.h"

namespace dvr {

// How many threads walk one search's hour folders.
int SearchWalkers();

// Walks with `walkers` threads (the calling one among them). keepGoing is asked before every
// entry, from every walking thread; the walk ends as soon as it says no, keeping what was
// found. onBatch and onProgress are never called at the same time, and onProgress follows
// every hour folder walked with (hour folders walked, hour folders in the range). A batch
// comes at the latest some 50 ms after its first recording was found. Returns the number of
// recordings found.
int ListRecordingBatches(const SearchRequest& request, const std::function<bool()>& keepGoing,
                         const std::function<void(RecordingBatch&&)>& onBatch,
                         const std::function<void(int, int)>& onProgress, int walkers);

class RecordingSearch : public WalkWorker {
public:
    struct Callbacks {
        // A batch of recordings found; called on a walking thread.
        std::function<void(RecordingBatch&&)> rows;
        // The share of the hour folders walked, when it has grown by a hundredth.
        std::function<void(int done, int total)> progress;
        // The walk ended (rows: all found; stopped: ended by Stop or Cancel).
        std::function<void(int rows, bool stopped)> finished;
    };

    // Cancels and joins a walk that still runs, then starts this one.
    void Start(SearchRequest request, Callbacks callbacks);
};

}  // namespace dvr
