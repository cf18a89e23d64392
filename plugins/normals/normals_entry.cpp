// The one export of om_normals.
#include "normals_command.h"

OM_PLUGIN_EXPORT int32_t OMCommand(HostServices* h, MediaProject* p, const Token* t) { return NormalsCommand(h, p, t); }
