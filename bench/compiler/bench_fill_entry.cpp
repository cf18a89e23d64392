/*
 * Exports the plugin entry point OMCommand, which passes its arguments unchanged to
 * BenchFillCommand.
 */
#include "bench_fill_command.h"

OM_PLUGIN_EXPORT int32_t OMCommand(HostServices* h, MediaProject* p, const Token* t) { return BenchFillCommand(h, p, t); }
