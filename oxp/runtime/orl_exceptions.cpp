/*
 * Supplies the fixed one-line message of each exception class. ToError turns an exception into an
 * om::Error: Message() becomes what, the stored position becomes where and the reason becomes why,
 * with the hint left empty.
 */
#include "orl_exceptions.h"

namespace OXP {

orlException::~orlException() = default;
// This is the message of a plain orlException.
const char* orlException::Message() const { return "Undefined error"; }
const char* orlException::Detail() const { return reason_.c_str(); }

om::Error orlException::ToError() const {
  om::Error error;
  // Message is virtual, so a subclass contributes its own first line here.
  error.what = Message();
  error.where = where_;
  error.why = reason_;
  return error;
}

const char* orlVectorOversizeException::Message() const {
  return "Internal memory buffer size limit exceeded";
}
const char* orlVectorAllocationException::Message() const {
  return "Internal memory buffer allocation failure";
}
const char* orlMemReaderOutOfBoundsException::Message() const {
  return "Read overflowed past end of file";
}
const char* orlMalformedDataException::Message() const { return "Asset data was malformed"; }
const char* orlStringOverflowException::Message() const { return "Oversized string"; }

}  // namespace OXP
