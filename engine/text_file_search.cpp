#include "engine/text_file_search.h"

namespace pelorin {

std::string SearchRootOf(DirectoryLister&, const std::string& appDir) { return appDir; }

void SearchTextFiles(DirectoryLister&, const std::string&, std::vector<std::string>&,
                     EventPump& pump) {
  pump.ProcessPendingEvents();
}

}  // namespace pelorin
