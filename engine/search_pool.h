// SPDX-License-Identifier: MIT
#pragma once
// The start-up search's pool: several threads read the folders at once
// while the caller's thread keeps handling the window's events.
//
// The pool gives exactly what the one-folder walk (text_file_search.cpp)
// gives, in its order: each folder's texts and subfolders are kept in the
// folder's own node and joined once every folder is read. Its threads are
// a fixed number, and they hold, with the top folder and the folders kept
// open for their subfolders, no more descriptors than the lister's budget;
// a folder refused for want of descriptors is opened again once some may
// be free, never skipped. The caller joins the threads once the walk is
// over; after a close of the window it waits only a moment, and where a
// thread is still blocked in the kernel then (on a share whose server is
// gone, say) it detaches them all and leaves. What the threads use is owned
// jointly with them, so the last to leave frees it.

#include <string>
#include <vector>

#include "engine/directory_lister.h"
#include "engine/event_pump.h"

namespace pelorin {

// How many threads the pool reads with for lister: its SearchWorkers, as
// far as its descriptor budget allows two a thread besides the top folder.
int PoolWorkers(const DirectoryLister& lister);

enum class PoolOutcome {
  Walked,  // every text appended to the list
  Closed,  // a close of the window was allowed: the list is left as it was
  // No thread could start, a thread ran out of memory, or the top folder
  // could not be opened: nothing appended, the one-folder walk is to do it.
  FellShort,
};

// Walks the tree below path (ending in "/") with PoolWorkers(lister)
// threads and appends its texts to list in the one-folder walk's order. A
// failure of a thread other than a want of memory is raised here.
PoolOutcome SearchWithPool(DirectoryLister& lister, const std::string& path,
                           std::vector<std::string>& list, EventPump& pump);

}  // namespace pelorin
