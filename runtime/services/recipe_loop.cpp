// The recipe register interface (3X 8,300-8,303, every work cycle) and the
// copies between records and their bound registers.
//
// Bound registers are read and written with the recipe lock released (a
// bound register may itself be a recipe item); the record is taken or
// stored whole under the lock, so no copy ever sees half a record.
// Values cross as the element's bytes when both sides have the same type,
// as the low bits between integers of other widths, and by value between
// integers and floating point; text goes only to and from text.
#include <cstring>

#include "runtime/services/recipe_internal.h"
#include "runtime/widget_notify.h"

using namespace panel::recipe;

namespace {

struct BoundItem {
  Item item;
  std::vector<uint8_t> bytes;  // the item's bytes in the record
};

bool IsNumber(int type) { return type != STD_STRING && type >= 0; }
bool IsInteger(int type) { return (type >= STD_INT8 && type <= STD_UINT32) || type == STD_BOOL; }

int ElementSize(HmiAddress a) {
  int s = GetRegisterElementSize(a);
  return s < 1 ? 1 : s;
}

// Item bytes -> bound register.
void WriteBound(const BoundItem &b) {
  const Item &it = b.item;
  const int bindType = GetRegisterStandardType(it.bind);
  if (it.type == STD_STRING && bindType == STD_STRING) {
    char text[256] = {0};
    memcpy(text, b.bytes.data(), b.bytes.size() < 255 ? b.bytes.size() : 255);
    int bytes = static_cast<int>(strlen(text)) + 1;  // with its terminating NUL
    int esize = ElementSize(it.bind);
    SetRegisterValue(it.bind, (bytes + esize - 1) / esize, text, bytes);
    return;
  }
  if (!IsNumber(it.type) || !IsNumber(bindType)) return;  // a string on one side only
  unsigned char buf[8] = {0};
  memcpy(buf, b.bytes.data(), b.bytes.size() < 8 ? b.bytes.size() : 8);
  if (bindType == it.type) {
    SetRegisterValue(it.bind, 1, buf, it.size);
  } else if (IsInteger(it.type) && IsInteger(bindType)) {
    // Integers of another width or sign: the low bits, as a PLC word copy.
    SetRegisterIntValue(it.bind, -1, PanelStdGetInt(it.type, buf, -1));
  } else {
    // Integer and floating point: carry the value, not the bytes.
    SetRegisterRealValue(it.bind, -1, PanelStdGetReal(it.type, buf, it.size, -1));
  }
}

// Bound register -> item bytes (b.bytes keeps the old bytes when unreadable).
void ReadBound(BoundItem *b) {
  const Item &it = b->item;
  const int bindType = GetRegisterStandardType(it.bind);
  std::vector<uint8_t> buf(it.size > 8 ? it.size : 8, 0);
  if (it.type == STD_STRING && bindType == STD_STRING) {
    int esize = ElementSize(it.bind);
    if (GetRegisterValue(it.bind, (it.size + esize - 1) / esize, buf.data(), it.size) > 0)
      memcpy(b->bytes.data(), buf.data(), it.size);
    return;
  }
  if (!IsNumber(it.type) || !IsNumber(bindType)) return;
  if (bindType == it.type) {
    if (GetRegisterValue(it.bind, 1, buf.data(), static_cast<int>(buf.size())) > 0)
      memcpy(b->bytes.data(), buf.data(), it.size);
  } else if (IsInteger(it.type) && IsInteger(bindType)) {
    PanelStdSetInt(it.type, buf.data(), -1, GetRegisterIntValue(it.bind, -1));
    memcpy(b->bytes.data(), buf.data(), it.size < 8 ? it.size : 8);
  } else {
    PanelStdSetReal(it.type, buf.data(), it.size, -1, GetRegisterRealValue(it.bind, -1));
    memcpy(b->bytes.data(), buf.data(), it.size < 8 ? it.size : 8);
  }
}

// The bound items of record rec with their bytes; false without such a record.
bool TakeBoundItems(int db, int rec, std::vector<BoundItem> *out, bool *dbExists) {
  std::lock_guard<std::mutex> lock(g_recipeMutex);
  Database *d = UsableLocked(db);
  *dbExists = d != nullptr;
  if (!d || !d->ValidRecord(rec)) return false;
  const uint8_t *r = d->Record(rec);
  for (const Item &it : d->items) {
    if (!it.bind || !it.size) continue;
    out->push_back(BoundItem{it, std::vector<uint8_t>(r + it.offset, r + it.offset + it.size)});
  }
  return true;
}

}  // namespace

PANEL_EXTERN_C PANEL_API int RecipeSetValueToBind(int db, int rec) {
  std::vector<BoundItem> items;
  bool exists = false;
  TakeBoundItems(db, rec, &items, &exists);
  if (!exists) return -1;
  for (const BoundItem &b : items) WriteBound(b);
  return 0;
}

PANEL_EXTERN_C PANEL_API int RecipeUpdateFromBind(int db, int rec) {
  std::vector<BoundItem> items;
  bool exists = false;
  if (!TakeBoundItems(db, rec, &items, &exists)) return -1;
  for (BoundItem &b : items) ReadBound(&b);
  int result;
  {
    std::lock_guard<std::mutex> lock(g_recipeMutex);
    Database *d = UsableLocked(db);
    if (!d || !d->ValidRecord(rec)) return -1;  // the database changed meanwhile
    std::vector<uint8_t> img = d->image;
    uint8_t *r = img.data() + RECIPE_HEADER_BYTES + static_cast<size_t>(rec) * d->recordLength;
    for (const BoundItem &b : items) memcpy(r + b.item.offset, b.bytes.data(), b.item.size);
    if (img == d->image && d->headerOnDisk) {
      result = 0;
    } else if (WriteImageLocked(*d, img) != 0) {
      d->lastResult = RECIPE_FAILED;
      return -1;
    } else {
      d->image.swap(img);
      if (d->current == rec) memcpy(d->buffer.data(), d->Record(rec), d->recordLength);
      if (gRecipeData->currentDb == db) gRecipeData->changed = true;
      result = 0;
    }
    d->lastResult = RECIPE_DONE;
  }
  SetWidgetAddrFlags2(db);
  return result;
}

PANEL_EXTERN_C PANEL_API int HMIRecipePeriodLoop(void) {
  const int db = GetLocal3X16Register(SYSREG_RECIPE_DB);
  const int rec = GetLocal3X16Register(SYSREG_RECIPE_RECORD);
  const int cmd = GetLocal3X16Register(SYSREG_RECIPE_COMMAND);
  int marked = -1;
  {
    std::lock_guard<std::mutex> lock(g_recipeMutex);
    Database *d = UsableLocked(db);
    if (!d) return 0;
    Root &root = *gRecipeData;
    if (db != root.currentDb) {
      // Another database: it becomes current with its own selection; a
      // record written at the same time is then selected in it.
      root.currentDb = db;
      root.currentRecord = d->current;
      if (rec != d->current && SelectLocked(*d, rec)) {
        SaveSelectionLocked(*d);
        marked = db;
      }
      PublishLocked();
    } else if (rec == root.currentRecord) {
      if (cmd >= RECIPE_CMD_APPEND && cmd <= RECIPE_CMD_CLEAR) {
        RunCommandLocked(*d, cmd);
        root.changed = true;
        PublishLocked();
        SetLocal3X16Register(SYSREG_RECIPE_COMMAND, d->lastResult);  // so the command is not repeated
        marked = db;
      }
    } else if (SelectLocked(*d, rec)) {
      SaveSelectionLocked(*d);  // the selection survives a restart
      marked = db;
    } else {
      SetLocal3X16Register(SYSREG_RECIPE_RECORD, root.currentRecord);
    }
  }
  if (marked >= 0) SetWidgetAddrFlags2(marked);
  return 0;
}
