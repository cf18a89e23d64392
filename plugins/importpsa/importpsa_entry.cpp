/*
 * Exported command entry point, forwarding every argument to ImportPsaCommand.
 */
#include "import_psa_command.h"

OM_PLUGIN_EXPORT int32_t OMCommand(HostServices* h, MediaProject* p, const Token* t) { return ImportPsaCommand(h, p, t); }
