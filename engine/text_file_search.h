#pragma once
// The start-up search for question texts.

#include <string>
#include <vector>

#include "engine/directory_lister.h"
#include "engine/game_view.h"

namespace pelorin {

// The folder the search starts from for a program in appDir.
std::string SearchRootOf(DirectoryLister& lister, const std::string& appDir);

// Appends to list every question text below folder, depth first.
void SearchTextFiles(DirectoryLister& lister, const std::string& folder,
                     std::vector<std::string>& list, EventPump& pump);

}  // namespace pelorin
