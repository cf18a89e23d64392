// The one export of om_importgltf.
#include "gltf_command.h"

OM_PLUGIN_EXPORT int32_t OMCommand(HostServices* h, MediaProject* p, const Token* t) { return ImportGltfCommand(h, p, t); }
