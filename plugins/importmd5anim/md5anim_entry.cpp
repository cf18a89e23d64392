// The one export of om_importmd5anim.
#include "md5anim_command.h"

OM_PLUGIN_EXPORT int32_t OMCommand(HostServices* h, MediaProject* p, const Token* t) {
  return ImportMd5AnimCommand(h, p, t);
}
