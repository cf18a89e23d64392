// A library that loads but does not export OMCommand.
extern "C" __attribute__((visibility("default"))) int NotACommand() { return 0; }
