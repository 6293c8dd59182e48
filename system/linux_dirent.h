// SPDX-License-Identifier: MIT
#pragma once
// The record the getdents64 system call writes, one per folder entry, which
// glibc does not declare. Entries follow each other d_reclen bytes apart;
// d_name is NUL-terminated and runs past the declared array.

#include <cstddef>
#include <cstdint>

namespace pelorin {

struct LinuxDirent64 {
  std::uint64_t d_ino;
  std::int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

// Calls visit(record, name) for each record of the bytes one getdents64
// call filled.
template <class Visit>
void ForEachDirent(const char* buffer, long bytes, Visit visit) {
  for (const char* p = buffer; p < buffer + bytes;) {
    const auto* record = reinterpret_cast<const LinuxDirent64*>(p);
    p += record->d_reclen;
    visit(*record, reinterpret_cast<const char*>(record) + offsetof(LinuxDirent64, d_name));
  }
}

}  // namespace pelorin
