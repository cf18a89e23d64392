// Readable failure messages for runtime library values in test expectations.
#pragma once
#include <ostream>
#include <string>

#include "orl_string.h"
#include "orl_string_ref.h"

namespace OXP {
inline void PrintTo(const orlString& s, std::ostream* os) { *os << '"' << std::string(s.Text(), s.Length()) << '"'; }
inline void PrintTo(const orlStringRef& r, std::ostream* os) {
  if (!r.pointer) *os << "(absent)";
  else *os << '"' << std::string(r.pointer, r.length) << '"';
}
}  // namespace OXP
