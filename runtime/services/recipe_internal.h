// Recipe state shared by the recipe files (internal).
//
// Every field below is guarded by g_recipeMutex; functions named *Locked
// expect the caller to hold it. Register writes that may reach back into the
// recipes (bound registers, device 255) are done with the lock released.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/registers.h"
#include "runtime/services/recipes.h"

namespace panel {
namespace recipe {

struct Item {
  uint16_t type = 0;    // standard type ("datatype")
  uint16_t size = 0;    // bytes ("size"); 0 for an item the definition misses
  uint32_t offset = 0;  // within the record
  HmiAddress bind = 0;  // bound register ("bindaddr"), 0 unbound
  std::string name;
};

struct Database {
  int index = 0;
  std::string name;
  std::vector<Item> items;
  uint32_t recordLength = 0;  // sum of the item sizes
  bool usable = false;        // has a buffer: record length > 0 and no gap before it
  int current = 0;            // record in the buffer
  uint16_t layoutTag = 0;     // second header word
  int lastResult = 0;         // 10 done, 11 failed, 12 not a command
  int read1023 = 0;
  std::vector<uint8_t> buffer;  // current-record buffer (recordLength bytes)
  // The file exactly as it should be on disk: 4-byte header, then whole
  // records. Commands build a new image, write it, and only then swap it in.
  std::vector<uint8_t> image;
  bool headerOnDisk = false;  // the file exists and holds this image's records

  int RecordCount() const {
    return recordLength && image.size() > RECIPE_HEADER_BYTES
               ? static_cast<int>((image.size() - RECIPE_HEADER_BYTES) / recordLength)
               : 0;
  }
  uint8_t *Record(int rec) { return image.data() + RECIPE_HEADER_BYTES + static_cast<size_t>(rec) * recordLength; }
  bool ValidRecord(int rec) const { return rec >= 0 && rec < RecordCount(); }
};

struct Root {
  int dbCount = 0;  // "num" of the definition
  int currentDb = 0;
  int currentRecord = 0;
  bool changed = false;
  std::vector<std::unique_ptr<Database>> dbs;  // dbCount slots, null where not defined
};

extern std::mutex g_recipeMutex;
extern std::unique_ptr<Root> gRecipeData;

// The database db when it is defined and usable (has a buffer), else null.
Database *UsableLocked(int db);
// The database db when it is defined, else null.
Database *DefinedLocked(int db);

// Header words of an image.
void SetHeaderLocked(std::vector<uint8_t> *image, int current, uint16_t tag);
// Full path of the database file (under PANEL_ROOT); "" without "recipedat".
std::string DataFilePath(int db);
// Writes image atomically as the database file; 0 or -1 (reported).
int WriteImageLocked(Database &d, const std::vector<uint8_t> &image);
// Stores the current record number in the file header, in place when the
// file already holds these records, else by a full write. 0 or -1.
int SaveSelectionLocked(Database &d);
// Reads the file into d (records, tag, current record and buffer).
int LoadFileLocked(Database &d);

// Makes rec current (buffer loaded) and, for the current database, keeps
// the root and 3X 8,301 / 8,303 in step. False when rec is not a record.
bool SelectLocked(Database &d, int rec);
// Copies the current database's selection and count to 3X 8,301 / 8,303.
void PublishLocked();
// Runs command cmd on d; sets and returns d.lastResult.
int RunCommandLocked(Database &d, int cmd);

}  // namespace recipe
}  // namespace panel
