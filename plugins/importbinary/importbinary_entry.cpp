/*
 * Exports the importbinary command entry point, forwarding to ImportBinaryCommand.
 */
#include "import_binary_command.h"

OM_PLUGIN_EXPORT int32_t OMCommand(HostServices* h, MediaProject* p, const Token* t) { return ImportBinaryCommand(h, p, t); }
