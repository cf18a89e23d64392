// The one export of om_importmd5mesh.
#include "md5mesh_command.h"

OM_PLUGIN_EXPORT int32_t OMCommand(HostServices* h, MediaProject* p, const Token* t) {
  return ImportMd5MeshCommand(h, p, t);
}
