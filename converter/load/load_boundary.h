// What a loader returns: the loaded part of the model, or the error value
// that says why it could not be loaded and where in the input (om_error.h).
// Loaders catch the library's exceptions at their boundary: what they built
// is destroyed on the way out and the exception becomes the error. Running
// out of memory is reported like a refused allocation of a bounded vector.
#pragma once
#include <memory>
#include <new>
#include <string>

#include "om_error.h"
#include "orl.h"

namespace ORVA {

template <typename T>
using Loaded = om::Result<std::unique_ptr<T>>;

template <typename T, typename Build>
Loaded<T> LoadOrError(Build&& build) {
  try {
    return build();
  } catch (const OXP::orlException& failure) {
    return failure.ToError();
  } catch (const std::bad_alloc&) {
    return OXP::orlVectorAllocationException().ToError();
  }
}

// The loaded value, or none when the load failed (for callers that only ask
// whether it loaded).
template <typename T>
std::unique_ptr<T> ValueOrNone(Loaded<T> loaded) {
  return loaded.Ok() ? std::move(loaded.Value()) : nullptr;
}

// Runs `step` over the data of one record: a failure thrown without a
// position of its own (a table too large for the library's limit) gets the
// position of the record's data, so every refusal says where.
template <typename Step>
void InRecord(const OXP::orlMemReader& data, Step&& step) {
  const om::Where start = data.Here();
  try {
    step();
  } catch (OXP::orlException& failure) {
    failure.PlaceAt(start);
    throw;
  }
}

// The error for a resource the container does not hold: no first line of its
// own (the caller's message is the first line), the position where the
// records begin and "no <type> record" (or "no <type> named <name>").
inline om::Error MissingResource(const OXP::orlMediaContainer& container, const char* type, const char* name) {
  om::Error error;
  error.where.offset = container.Records().Offset();
  const std::string printableName = name && *name ? om::PrintableText(name, std::char_traits<char>::length(name)) : "";
  error.why = printableName.empty() ? std::string("no ") + type + " record"
                                    : std::string("no ") + type + " named " + printableName;
  return error;
}

}  // namespace ORVA
