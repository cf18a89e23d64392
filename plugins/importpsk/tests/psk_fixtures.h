// PSK files for the import tests, described with the shared PSK writer so
// each case states only what differs, and a runner that imports one file
// through the real omedia and reads the written container back.
#pragma once
#include <string>

#include "container_reader.h"
#include "files.h"
#include "process.h"
#include "actorx_writer.h"

using om::actorx::kChunkRecordCountOffset;
using om::actorx::kChunkRecordSizeOffset;
using om::actorx::kPskBoneChunk;
using om::actorx::kPskFaceChunk;
using om::actorx::kPskHeaderChunk;
using om::actorx::kPskMaterialChunk;
using om::actorx::kPskPointChunk;
using om::actorx::kPskWedgeChunk;
using om::actorx::kPskWeightChunk;
using om::actorx::PskChunk;
using om::actorx::PskChunkOffsets;
using om::actorx::PskFile;
using om::actorx::PskFileBone;
using om::actorx::PskFileBytes;

// Four bones (one without weights), four points whose weights arrive unsorted
// (two points share a list), five wedges, three faces over two materials (one
// wedge shared by both) and a third material without faces. The expected
// resources are worked out by hand in the tests.
PskFile HandWorkedModel();

// The smallest file that every chunk check can be provoked on: two points,
// three wedges, one face, one material, two bones, two weights.
PskFile MinimalModel();

struct ImportRun {
  ProcessResult process;
  bool written = false;  // the container exists
  ContainerView container;
};

// Writes `psk` as model.psk into a scratch directory and runs omedia on
//   project "out.omdl" / importpsk "model.psk" <options> / finish
ImportRun RunImport(const Bytes& psk, const std::string& options);

// What omedia prints before the plug-in's own lines, and the plug-in's banner.
inline const char kImportBanner[] = "   --- Import PSK\n       Input: model.psk\n";

void PatchI32LE(Bytes* bytes, size_t offset, int32_t value);
