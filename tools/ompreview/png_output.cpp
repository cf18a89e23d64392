/*
 * Encodes an Image in memory through libpng's callback interface. libpng writes through WriteBytes
 * into the vector held by a Sink, and it reports errors through OnError, which saves the message
 * in the same Sink and jumps back to the setjmp in EncodePng. Warnings are dropped.
 */
#include "png_output.h"

#include <png.h>

namespace om::preview {

namespace {

struct Sink {
  std::vector<uint8_t>* bytes;
  std::string message;
};

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
  Sink* sink = static_cast<Sink*>(png_get_io_ptr(png));
  sink->bytes->insert(sink->bytes->end(), data, data + length);
}

// The bytes already go to memory, so a flush has nothing to do.
void FlushNothing(png_structp) {}

void OnError(png_structp png, png_const_charp message) {
  Sink* sink = static_cast<Sink*>(png_get_error_ptr(png));
  sink->message = message ? message : "libpng error";
  // png_longjmp does not return; it resumes at the setjmp in EncodePng with a nonzero value.
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

}  // namespace

bool EncodePng(const Image& image, std::vector<uint8_t>* png, std::string* error) {
  png->clear();
  Sink sink{png, ""};
  png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
  if (!writer) {
    *error = "could not start the PNG encoder";
    return false;
  }
  png_infop info = png_create_info_struct(writer);
  // OnError lands on this branch too, which frees both structs and returns the message OnError
  // saved.
  if (!info || setjmp(png_jmpbuf(writer))) {
    png_destroy_write_struct(&writer, info ? &info : nullptr);
    *error = sink.message.empty() ? "could not encode the PNG" : sink.message;
    return false;
  }
  png_set_write_fn(writer, &sink, WriteBytes, FlushNothing);
  png_set_compression_level(writer, 6);
  png_set_IHDR(writer, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(writer, info);
  // Each row starts width * 3 bytes after the one before, so image.rgb must hold height * width *
  // 3 bytes.
  for (int y = 0; y < image.height; ++y)
    png_write_row(writer, image.rgb.data() + static_cast<size_t>(y) * image.width * 3);
  png_write_end(writer, info);
  png_destroy_write_struct(&writer, &info);
  return true;
}

}  // namespace om::preview
