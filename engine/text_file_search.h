// SPDX-License-Identifier: MIT
#pragma once
// The start-up search for question texts.
//
// FindQuestionTexts walks the tree below folder depth first: a subfolder's
// whole subtree stands where the subfolder came in its parent's listing, and
// listings keep the order the lister gives. It appends to list, and never
// otherwise touches it, the path of every file that
// - has a name ending in ".txt", compared byte for byte (".txt" alone too),
// - is a regular file (links, pipes, sockets and devices never qualify),
// - has a size from 1000 to 10000 bytes,
// once per file: a file that two paths reach (hard links, a bind mount of the
// walked volume inside itself) is given at the first path in that order.
// A path is the folder path, ending in exactly one "/", followed by the name's
// bytes as listed. Links are neither followed nor listed; a folder on another
// device than folder's own is not entered, and a mount point of another
// device, folder or file, is neither opened nor described: the table of
// mounts is read once per search, and where it cannot be, each entry's
// device is asked for without opening it and without asking the volume; a
// folder that cannot be listed, or whose path is too long to be opened
// again, is skipped with everything below it; a listing failing part-way
// ends that folder as if at its end. No file is ever opened.
//
// The folder descriptors the search holds, its threads' included, stay
// within the lister's budget whatever the tree's depth and width, and all
// are closed on return (except those of a thread left blocked in the
// kernel after a close, which it closes when it returns); a folder refused
// for want of descriptors is opened again once some may be free, never
// skipped.
//
// Where the lister lets several folders be read at once (SearchWorkers),
// a pool of threads reads them (search_pool.h) while the caller's thread
// handles the window's events: once before the walk, then every few
// milliseconds until it ends; when a close was allowed meanwhile the
// search ends at once and the list is left as it was. Where no thread can
// be had, or the pool runs out of memory, the one-folder walk searches
// instead: on the caller's thread, handling events once before each
// folder's listing, folder included, and ending at once when a close was
// allowed meanwhile. A failure of a thread is raised on the caller's
// thread.

#include <string>
#include <vector>

#include "engine/directory_lister.h"
#include "engine/event_pump.h"

namespace pelorin {

// The folder the search starts from for a program in appDir: the highest
// ancestor of appDir (appDir included) on appDir's device, ending in "/".
// appDir itself when its device cannot be learnt.
std::string SearchRootOf(DirectoryLister& lister, const std::string& appDir);

// The folders the start-up search walks, in order: the search root of
// appDir, then, when home is not empty and its device is not the one of
// appDir (or appDir's cannot be learnt), home itself, ending in "/": of the
// home's volume only the player's own home is searched. A home whose device
// cannot be learnt adds nothing.
std::vector<std::string> SearchRootsOf(DirectoryLister& lister, const std::string& appDir,
                                       const std::string& home);

// Appends to list every question text below folder, depth first.
void FindQuestionTexts(DirectoryLister& lister, const std::string& folder,
                       std::vector<std::string>& list, EventPump& pump);

}  // namespace pelorin
