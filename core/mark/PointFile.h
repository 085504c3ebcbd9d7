#pragma once

#include "core/map/MapGeometry.h"
#include "core/map/text/Game.h"

#include <string>
#include <vector>

namespace voidpin {

// A point file Voidpin wrote beside a map: where, and every byte of it, so that it is taken
// away only while it is still what Voidpin wrote.
struct WrittenPointFile {
    std::string path;
    std::string text;
    friend bool operator==(const WrittenPointFile&, const WrittenPointFile&) = default;
};

// A point as ericw-tools qbsp writes it: up to three decimals, trailing zeros dropped.
std::string ShortPointText(const Vec3& point);

// The leak's path (from the leaking entity, or the entity outside, to the void) written
// beside the map under the names and in the forms of the game's compiler, for an editor's
// "load point file" and for marking as with the compiler's own trace:
// - Quake: <map>.pts, entity first, as ericw-tools qbsp writes it;
// - Half-Life: <map>.lin of segments and <map>.pts of points two units apart, as SDHLT
//   writes them;
// - Quake 2: <map>.pts, void first, as q2tools writes it;
// - Quake 3: <map>.lin, void first, as q3map2 writes it.
// Each is written whole to a new file beside it and renamed into place, over the
// compiler's trace if there is one. Points beyond any map's reach are left out; nothing is
// written when none is left. Throws LeakMarkError "Cannot create file %s".
// A Quake 2 map compiled by ericw-tools gets the .pts ericw-tools writes for Quake.
std::vector<WrittenPointFile> WritePointFiles(const std::string& mapPath, Game game,
                                              Compiler compiler, const std::vector<Vec3>& path);
// The same files and their texts, not written.
std::vector<WrittenPointFile> PointFilesOf(const std::string& mapPath, Game game, Compiler compiler,
                                           const std::vector<Vec3>& path);
// Writes one whole, as WritePointFiles writes each.
void WritePointFile(const WrittenPointFile& file);
// The file is still there and holds every byte that was written, and no more.
bool StillHolds(const WrittenPointFile& file);

// The leak's path written to a file the user named (`--trace FILE`), a point a line as
// ericw-tools qbsp writes its trace, entity first. Throws LeakMarkError "Cannot create file
// %s" or "Stream write error".
WrittenPointFile WriteTrace(const std::string& path, const std::vector<Vec3>& points);
// The same file and its text, not written.
WrittenPointFile TraceOf(const std::string& path, const std::vector<Vec3>& points);

// Whether the file holds, byte for byte, what Voidpin writes for this leak's path of the map:
// one of the point files beside it (WritePointFiles) or the trace `--trace` writes. Such a
// file is Voidpin's own answer for the map as it is, not a compiler's.
bool HoldsPointFileOf(const std::string& file, const std::string& mapPath, Game game,
                      Compiler compiler, const std::vector<Vec3>& path);

// Takes away each of these files that is still what was written; leaves any other, and any
// that cannot be read.
void TakeAwayPointFiles(const std::vector<WrittenPointFile>& written);

} // namespace voidpin
