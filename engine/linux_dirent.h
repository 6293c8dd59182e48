#pragma once
// The record the getdents64 system call writes, one per folder entry, which
// glibc does not declare. Entries follow each other d_reclen bytes apart;
// d_name is NUL-terminated and runs past the declared array.

#include <cstdint>

namespace pelorin {

struct LinuxDirent64 {
  std::uint64_t d_ino;
  std::int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

}  // namespace pelorin
