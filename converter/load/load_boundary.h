// Loaders catch the library's exceptions at their boundary: what they built is
// destroyed on the way out, the exception's message goes to the optional text
// out-parameter, and the loader returns none. Running out of memory is
// reported like a refused allocation of a bounded vector.
#pragma once
#include <new>

#include "orl.h"

namespace ORVA {

template <typename Result, typename Build>
Result* LoadOrNone(const char** errorText, Build&& build) {
  try {
    return build();
  } catch (const OXP::orlException& failure) {
    if (errorText) *errorText = failure.Message();
  } catch (const std::bad_alloc&) {
    if (errorText) *errorText = OXP::orlVectorAllocationException().Message();
  }
  return nullptr;
}

}  // namespace ORVA
