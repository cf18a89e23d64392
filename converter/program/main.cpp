// omrf2dpm <input.omdl> <output.dpm>: converts a compiled model container
// into a DPM model with its .qh header and .qc files.
#include "converter_driver.h"

int main(int argc, char** argv) { return ORVA::RunConverter(argc, argv); }
