// Recipe databases: the definitions, the queries, the current-record buffer
// as registers of device 255 and the record commands.
//
// Owns gRecipeData. Everything runs under g_recipeMutex; the widget marks
// (SetWidgetAddrFlags2) are set after the lock is released.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/panelcore.h"
#include "runtime/services/project_path.h"
#include "runtime/services/recipe_internal.h"
#include "runtime/widget_notify.h"
#include "runtime/xml_util.h"

namespace panel {
namespace recipe {

std::mutex g_recipeMutex;
std::unique_ptr<Root> gRecipeData;

// Returns the database in slot db even when it is not usable, so definition queries still work for
// a database after a numbering gap. It is null when the table is not loaded, when db is out of
// range, or when no element named that slot.
Database *DefinedLocked(int db) {
  if (!gRecipeData || db < 0 || db >= static_cast<int>(gRecipeData->dbs.size())) return nullptr;
  return gRecipeData->dbs[static_cast<size_t>(db)].get();
}

// Only databases given a buffer and loaded in InitHMIRecipe pass, so every call that touches
// records or the edit buffer goes through this rather than DefinedLocked.
Database *UsableLocked(int db) {
  Database *d = DefinedLocked(db);
  return d && d->usable ? d : nullptr;
}

// Mirrors the current database's selection into root.currentRecord and 3X 8,301, and its record
// count into 8,303. It does nothing when the current database is not usable.
void PublishLocked() {
  Database *d = UsableLocked(gRecipeData ? gRecipeData->currentDb : -1);
  if (!d) return;
  gRecipeData->currentRecord = d->current;
  SetLocal3X16Register(SYSREG_RECIPE_RECORD, d->current);
  SetLocal3X16Register(SYSREG_RECIPE_COUNT, d->RecordCount());
}

// Copies the stored record into the edit buffer, discarding unsaved item edits, and puts the
// selection into the in-memory header only. Callers that want the selection to survive call
// SaveSelectionLocked afterwards. It fails without side effects for an invalid record.
bool SelectLocked(Database &d, int rec) {
  if (!d.ValidRecord(rec)) return false;
  d.current = rec;
  memcpy(d.buffer.data(), d.Record(rec), d.recordLength);
  SetHeaderLocked(&d.image, rec, d.layoutTag);
  if (gRecipeData->currentDb == d.index) {
    gRecipeData->changed = true;
    PublishLocked();
  }
  return true;
}

namespace {

// The command's new image, or false when the command cannot run.
bool BuildImage(Database &d, int cmd, std::vector<uint8_t> *out, int *newCurrent) {
  // Count and length are taken from the image before any change. Each case builds the new image in
  // *out and leaves d untouched, so a failed write later costs nothing.
  const int count = d.RecordCount();
  const size_t len = d.recordLength;
  std::vector<uint8_t> &img = *out;
  *newCurrent = d.current;
  switch (cmd) {
    // The new record is a copy of the edit buffer, and the selection stays where it was. When the
    // database was empty, the new record 0 becomes current, so appending to an empty database
    // selects what was just added.
    case RECIPE_CMD_APPEND:
      if (count >= RECIPE_RECORD_MAX) return false;
      img.reserve(d.image.size() + len);
      img.assign(d.image.begin(), d.image.end());
      img.insert(img.end(), d.buffer.begin(), d.buffer.end());
      if (count == 0) *newCurrent = 0;
      return true;
    // The edit buffer replaces the current record in place. For example, with 4 header bytes, a
    // length of 10 and current 2, bytes 24 to 33 are overwritten.
    case RECIPE_CMD_OVERWRITE:
      if (!d.ValidRecord(d.current)) return false;
      img = d.image;
      memcpy(img.data() + RECIPE_HEADER_BYTES + static_cast<size_t>(d.current) * len, d.buffer.data(), len);
      return true;
    // Cuts out the len bytes of the current record and resets the selection to 0. If the only
    // record was deleted, 0 is no longer valid and RunCommandLocked zeroes the buffer.
    case RECIPE_CMD_DELETE: {
      if (!d.ValidRecord(d.current)) return false;
      const size_t at = RECIPE_HEADER_BYTES + static_cast<size_t>(d.current) * len;
      // The subtraction cannot underflow, because ValidRecord above means at least one record
      // exists.
      img.reserve(d.image.size() - len);
      img.assign(d.image.begin(), d.image.begin() + static_cast<std::ptrdiff_t>(at));
      img.insert(img.end(), d.image.begin() + static_cast<std::ptrdiff_t>(at + len), d.image.end());
      *newCurrent = 0;
      return true;
    }
    // Only the header remains. Clearing an already empty database reports failure instead of
    // rewriting the file.
    case RECIPE_CMD_CLEAR:
      if (count == 0) return false;
      img.assign(d.image.begin(), d.image.begin() + RECIPE_HEADER_BYTES);
      *newCurrent = 0;
      return true;
    default: return false;
  }
}

}  // namespace

// Stamps the header of the new image with the new selection, writes the file, and only then swaps
// the image in. A failed write therefore leaves both memory and file as they were. The result is
// both returned and kept in lastResult.
int RunCommandLocked(Database &d, int cmd) {
  if (cmd < RECIPE_CMD_APPEND || cmd > RECIPE_CMD_CLEAR) {
    // The result is 0 rather than RECIPE_FAILED, so the loop in 3X 8,302 sees a value outside the
    // command range.
    d.lastResult = 0;  // not one of the four commands: nothing changes
    return d.lastResult;
  }
  std::vector<uint8_t> img;
  int newCurrent = 0;
  if (!BuildImage(d, cmd, &img, &newCurrent)) {
    d.lastResult = RECIPE_FAILED;
    return d.lastResult;
  }
  // The header carries the selection and the layout tag. A command that keeps the records but
  // moves the selection, such as deleting record 0 of a one-record database, still differs from
  // the old image.
  SetHeaderLocked(&img, newCurrent, d.layoutTag);
  // Nothing changed (an overwrite with the same bytes): no write at all.
  if (img == d.image && d.headerOnDisk) {
    d.lastResult = RECIPE_DONE;
    return d.lastResult;
  }
  if (WriteImageLocked(d, img) != 0) {
    d.lastResult = RECIPE_FAILED;  // the old file and the old records stay
    return d.lastResult;
  }
  d.image.swap(img);
  d.current = newCurrent;
  // After a delete or clear that leaves no valid record, the buffer is zeroed. After an append or
  // overwrite, the buffer keeps what the operator typed.
  if (d.ValidRecord(d.current)) memcpy(d.buffer.data(), d.Record(d.current), d.recordLength);
  else if (cmd != RECIPE_CMD_APPEND && cmd != RECIPE_CMD_OVERWRITE) std::fill(d.buffer.begin(), d.buffer.end(), 0);
  // Only the current database drives the status registers and the change flag.
  if (gRecipeData->currentDb == d.index) {
    gRecipeData->changed = true;
    PublishLocked();
  }
  d.lastResult = RECIPE_DONE;
  return d.lastResult;
}

}  // namespace recipe
}  // namespace panel

using namespace panel::recipe;

namespace {

// The number a child's name carries from character `from` on, or -1.
int NumberAfter(const xmlNode *n, size_t from) {
  // Reads the number in the name from character from onwards. For example, "item12" with from 4
  // gives 12. A suffix with no digits gives 0, which callers reject as below 1.
  const char *name = panel::XmlName(n);
  if (strlen(name) <= from) return -1;
  return atoi(name + from);
}

// Names are cut to 23 characters. Without a positive "num" attribute, the item count is the number
// of children whose names start with "item". The count is capped at RECIPE_ITEM_COUNT, so real
// items never reach the pseudo-items 1020 to 1023.
std::unique_ptr<Database> ReadDatabase(const xmlNode *e, int index) {
  auto d = std::make_unique<Database>();
  d->index = index;
  d->name = panel::XmlAttr(e, "name").substr(0, 23);
  long count = panel::XmlAttrInt(e, "num", 0);
  if (count < 1) {
    count = 0;
    panel::XmlForEachElement(e, [&](const xmlNode *c) {
      if (strncmp(panel::XmlName(c), "item", 4) == 0) ++count;
    });
  }
  if (count > RECIPE_ITEM_COUNT) {
    fprintf(stderr, "\nWarning: recipe database %d: %ld items, only %d kept\n", index + 1, count, RECIPE_ITEM_COUNT);
    count = RECIPE_ITEM_COUNT;
  }
  // Items go into slot N-1 by the number in their name. Out-of-range numbers are skipped, and a
  // repeated number is overwritten by the later element.
  d->items.resize(static_cast<size_t>(count));
  panel::XmlForEachElement(e, [&](const xmlNode *c) {
    if (strncmp(panel::XmlName(c), "item", 4) != 0) return;
    int n = NumberAfter(c, 4);
    if (n < 1 || n > count) return;
    Item &it = d->items[static_cast<size_t>(n - 1)];
    it.name = panel::XmlAttr(c, "name").substr(0, 23);
    it.type = static_cast<uint16_t>(panel::XmlAttrInt(c, "datatype", 0));
    long size = panel::XmlAttrInt(c, "size", 0);
    // Clamped to 0 to 65535 so that it fits the 16-bit field without wrapping.
    it.size = static_cast<uint16_t>(size < 0 ? 0 : (size > 0xFFFF ? 0xFFFF : size));
    std::string bind = panel::XmlAttr(c, "bindaddr");
    if (!bind.empty()) strtohmiaddr(bind.c_str(), &it.bind);  // the bit number is not used
  });
  // Items are laid end to end in slot order. For example, sizes 2, 4 and 20 give offsets 0, 2 and
  // 6 and a record length of 26. A zero-size item takes no bytes.
  uint32_t offset = 0;
  for (Item &it : d->items) {
    it.offset = offset;
    offset += it.size;
  }
  d->recordLength = offset;
  return d;
}

// Marks the widgets of database db; called with the lock released.
void MarkWidgets(int db) { SetWidgetAddrFlags2(db); }

}  // namespace

// Idempotent: a second call returns 0 without reloading. The lock is held for the whole load, so
// no caller sees a half-built table.
PANEL_EXTERN_C PANEL_API int InitHMIRecipe(void) {
  std::lock_guard<std::mutex> lock(g_recipeMutex);
  if (gRecipeData) return 0;
  std::string path = panel::ProjectFilePath(getRecipeDefPath());
  if (path.empty()) return -1;
  panel::XmlDocPtr doc = panel::XmlLoadFile(path, true);
  const xmlNode *top = panel::XmlChild(panel::XmlRoot(doc), "recipedb");
  long num = panel::XmlAttrInt(top, "num", 0);
  if (!top || num < 1) return -1;
  // The table is capped at RECIPE_DB_MAX slots. dbCount keeps the capped number, including empty
  // slots.
  if (num > RECIPE_DB_MAX) num = RECIPE_DB_MAX;
  auto root = std::make_unique<Root>();
  root->dbCount = static_cast<int>(num);
  root->dbs.resize(static_cast<size_t>(num));
  // The number after the first six characters of a child's name picks its slot. Out-of-range
  // numbers are ignored, and a later duplicate replaces an earlier one.
  panel::XmlForEachElement(top, [&](const xmlNode *c) {
    int n = NumberAfter(c, 6);
    if (n < 1 || n > num) return;
    root->dbs[static_cast<size_t>(n - 1)] = ReadDatabase(c, n - 1);
  });
  gRecipeData = std::move(root);
  // Data are loaded for databases 1, 2, ... up to the first gap; a database
  // after a gap keeps its definition but no buffer, so every access to its
  // items is refused instead of reaching storage that does not exist.
  bool gap = false;
  for (auto &d : gRecipeData->dbs) {
    if (!d) {
      gap = true;
      continue;
    }
    if (gap) {
      fprintf(stderr, "\nWarning: recipe database %d follows a gap in numbering; not loaded\n", d->index + 1);
      continue;
    }
    // A database whose items all have size 0 stays unusable and gets no buffer.
    if (d->recordLength == 0) continue;
    d->usable = true;
    d->buffer.assign(d->recordLength, 0);
    LoadFileLocked(*d);
  }
  // Database 0 becomes current only if it loaded. Otherwise no database is published in 3X 8,300
  // to 8,303.
  if (UsableLocked(0)) {
    gRecipeData->currentDb = 0;
    SetLocal3X16Register(SYSREG_RECIPE_DB, 0);
    PublishLocked();
  }
  return 0;
}

// Afterwards, names returned earlier by GetRecipeDBName and GetRecipeDBItemName dangle. Every
// query falls back to 0, -1 or null until InitHMIRecipe runs again.
PANEL_EXTERN_C PANEL_API int CleanHMIRecipe(void) {
  std::lock_guard<std::mutex> lock(g_recipeMutex);
  gRecipeData.reset();
  return 0;
}

PANEL_EXTERN_C PANEL_API int GetRecipeDBNum(void) {
  std::lock_guard<std::mutex> lock(g_recipeMutex);
  return gRecipeData ? gRecipeData->dbCount : 0;
}

PANEL_EXTERN_C PANEL_API int GetRecipeDBItemNum(int db) {
  std::lock_guard<std::mutex> lock(g_recipeMutex);
  Database *d = DefinedLocked(db);
  return d ? static_cast<int>(d->items.size()) : 0;
}

PANEL_EXTERN_C PANEL_API const char *GetRecipeDBName(int db) {
  std::lock_guard<std::mutex> lock(g_recipeMutex);
  Database *d = DefinedLocked(db);
  return d ? d->name.c_str() : nullptr;
}

// The pointer refers to storage owned by gRecipeData and is read after the lock is released.
PANEL_EXTERN_C PANEL_API const char *GetRecipeDBItemName(int db, int item) {
  std::lock_guard<std::mutex> lock(g_recipeMutex);
  Database *d = DefinedLocked(db);
  if (!d || item < 0 || item >= static_cast<int>(d->items.size())) return nullptr;
  return d->items[static_cast<size_t>(item)].name.c_str();
}

PANEL_EXTERN_C PANEL_API int GetRecipeDBRecordNumber(int db) {
  std::lock_guard<std::mutex> lock(g_recipeMutex);
  Database *d = UsableLocked(db);
  return d ? d->RecordCount() : 0;
}

// The four pseudo-items report a 16-bit type for any defined database, before the item range is
// checked.
PANEL_EXTERN_C PANEL_API int GetRecipeDBItemDataType(int db, int item) {
  std::lock_guard<std::mutex> lock(g_recipeMutex);
  Database *d = DefinedLocked(db);
  if (!d) return -1;
  if (item >= RECIPE_ITEM_RECORDS && item <= RECIPE_ITEM_COMMAND) return STD_INT16;
  if (item < 0 || item >= static_cast<int>(d->items.size())) return -1;
  return d->items[static_cast<size_t>(item)].type;
}

PANEL_EXTERN_C PANEL_API int GetRecipeDBItemSize(int db, int item) {
  std::lock_guard<std::mutex> lock(g_recipeMutex);
  Database *d = DefinedLocked(db);
  if (!d) return 0;
  if (item >= RECIPE_ITEM_RECORDS && item <= RECIPE_ITEM_COMMAND) return 2;
  if (item < 0 || item >= static_cast<int>(d->items.size())) return 0;
  return d->items[static_cast<size_t>(item)].size;
}

// Regular items are read from the edit buffer, not from the stored record. Pseudo-items are
// truncated to 16 bits and copied in host byte order, so a record count of 300 reads as the
// uint16_t 300. The result is the number of bytes written.
PANEL_EXTERN_C PANEL_API int GetRecipeDBItemData(int db, int item, void *buf, int len) {
  if (!buf || len <= 0) return 0;
  std::lock_guard<std::mutex> lock(g_recipeMutex);
  Database *d = UsableLocked(db);
  if (!d) return 0;
  if (item >= RECIPE_ITEM_RECORDS && item <= RECIPE_ITEM_COMMAND) {
    if (len < 2) return 0;
    int v = 0;
    switch (item) {
      case RECIPE_ITEM_RECORDS: v = d->RecordCount(); break;
      case RECIPE_ITEM_SELECT: v = d->current; break;
      case RECIPE_ITEM_RESULT: v = d->lastResult; break;
      default: v = d->read1023; break;
    }
    uint16_t w = static_cast<uint16_t>(v);
    memcpy(buf, &w, 2);
    return 2;
  }
  if (item < 0 || item >= static_cast<int>(d->items.size())) return 0;
  const Item &it = d->items[static_cast<size_t>(item)];
  // Copies the shorter of len and the item size, so a zero-size item returns 0.
  int n = len < it.size ? len : it.size;
  memcpy(buf, d->buffer.data() + it.offset, static_cast<size_t>(n));
  return n;
}

// Writing a regular item changes only the edit buffer; the file changes only through an append or
// overwrite command. Writing the read-only pseudo-items 1020 or 1022 records RECIPE_NOT_A_COMMAND.
// Widgets are marked on every call that reaches a usable database, even when nothing was stored.
PANEL_EXTERN_C PANEL_API int SetRecipeDBItemData(int db, int item, const void *buf, int len) {
  if (!buf || len <= 0) return 0;
  int result = 0;
  {
    std::lock_guard<std::mutex> lock(g_recipeMutex);
    Database *d = UsableLocked(db);
    if (!d) return 0;
    if (item >= 0 && item < static_cast<int>(d->items.size())) {
      const Item &it = d->items[static_cast<size_t>(item)];
      int n = len < it.size ? len : it.size;
      memcpy(d->buffer.data() + it.offset, buf, static_cast<size_t>(n));
      result = n;
    } else if (item == RECIPE_ITEM_RECORDS || item == RECIPE_ITEM_RESULT) {
      d->lastResult = RECIPE_NOT_A_COMMAND;
    } else if ((item == RECIPE_ITEM_SELECT || item == RECIPE_ITEM_COMMAND) && len >= 2) {
      // Read as a signed 16-bit value, so a select of 40000 arrives as a negative record number.
      int16_t v;
      memcpy(&v, buf, 2);
      if (item == RECIPE_ITEM_SELECT) {
        if (SelectLocked(*d, v)) {
          // Unlike SetRecipeDBCurrentRecord, a select through the register also saves the
          // selection to the file.
          d->lastResult = SaveSelectionLocked(*d) == 0 ? RECIPE_DONE : RECIPE_FAILED;
        } else {
          d->lastResult = RECIPE_FAILED;
        }
      } else {
        // RunCommandLocked records its own result in lastResult, including 0 for values outside 1
        // to 4.
        RunCommandLocked(*d, v);
      }
      result = 2;
    }
  }
  MarkWidgets(db);
  return result;
}

// Returns rec on success. Only the in-memory header changes; the selection is not saved to the
// file.
PANEL_EXTERN_C PANEL_API int SetRecipeDBCurrentRecord(int db, int rec) {
  {
    std::lock_guard<std::mutex> lock(g_recipeMutex);
    Database *d = UsableLocked(db);
    if (!d || !SelectLocked(*d, rec)) return -1;
  }
  MarkWidgets(db);
  return rec;
}

PANEL_EXTERN_C PANEL_API int GetRecipeDBItemPrintData(int db, int rec, int item, const char *fmt, char *dst,
                                                      size_t n) {
  if (!dst || n == 0) return -1;
  // Reads the stored record, not the edit buffer, so unsaved edits are not printed.
  unsigned char data[256] = {0};  // at most 255 bytes of the item, always terminated
  int type;
  {
    std::lock_guard<std::mutex> lock(g_recipeMutex);
    Database *d = UsableLocked(db);
    if (!d || !d->ValidRecord(rec) || item < 0 || item >= static_cast<int>(d->items.size())) return -1;
    const Item &it = d->items[static_cast<size_t>(item)];
    if (it.size == 0) return -1;
    memcpy(data, d->Record(rec) + it.offset, it.size < 255 ? it.size : 255);
    type = it.type;
  }
  // Formats outside the lock from the local copy, using "%d" when no format is given.
  return StandardSnprintf(dst, n, fmt ? fmt : "%d", type, data);
}

// One-shot: it clears the flag. A second call returns -1 until another selection, command or
// database switch in the current database sets it again.
PANEL_EXTERN_C PANEL_API int CheckRecipeDbChanged(int db) {
  std::lock_guard<std::mutex> lock(g_recipeMutex);
  if (!gRecipeData || !gRecipeData->changed || db != gRecipeData->currentDb) return -1;
  Database *d = UsableLocked(db);
  if (!d) return -1;
  gRecipeData->changed = false;
  return d->RecordCount();
}
