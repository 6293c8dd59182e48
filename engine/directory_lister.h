#pragma once
// The file system as the start-up search sees it.
// (Its operations are settled together with the search.)

namespace pelorin {

class DirectoryLister {
 public:
  virtual ~DirectoryLister() = default;
};

class PosixDirectoryLister final : public DirectoryLister {};

}  // namespace pelorin
