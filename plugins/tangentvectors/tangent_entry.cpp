// The one export of om_tangentvectors.
#include "tangent_command.h"

OM_PLUGIN_EXPORT int32_t OMCommand(HostServices* h, MediaProject* p, const Token* t) { return TangentVectorsCommand(h, p, t); }
