// The frame both MD5 imports run in: the whole text is parsed into the
// model first, the loaded file is released once the parse is done (so the
// text and the project's new data are not held at once), and the model is
// written to the project only when the parse accepted it. A runtime library
// limit (OXP::orlException) or a refused allocation met on the way rejects
// the file like a parse error; nothing escapes to the compiler.
#pragma once
#include <new>

#include "md5_expect.h"
#include "om_loaded_file.h"
#include "orl_exceptions.h"

// parse(Model*) returns whether the text was accepted (leaving its reason in
// *error when not); write(const Model&) adds the model to the project. file,
// when given, holds the text. True when the model was written.
template <typename Model, typename Parse, typename Write>
bool ImportMd5Text(LoadedFile* file, Md5Error* error, Parse&& parse, Write&& write) {
  try {
    Model model;
    const bool accepted = parse(&model);
    if (file) file->Release();
    if (!accepted) return false;
    write(model);
    return true;
  } catch (const OXP::orlException& exception) {
    *error = Md5Error();
    error->why = Md5LimitReason(exception);
    return false;
  } catch (const std::bad_alloc&) {
    *error = Md5Error();
    error->why = "out of memory";
    return false;
  }
}
