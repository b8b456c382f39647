// Recipe lists (source 2): the records of one recipe database, a column per
// item printed with the column's format; Delete removes the selected record
// through the database's command item.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/services/recipes.h"
#include "widgets/lists/list_internal.h"
#include "widgets/widget_params.h"

namespace lists {

namespace {

// Each column's format is one fixed 8-byte slot of the "format" array; a format filling all 8
// bytes has no terminator, so strnlen bounds it.
constexpr int kFormatSlot = 8;  // bytes per column format
constexpr uint32_t kCommandDelete = 3;  // 16-bit command in a 4-byte buffer

class RecipeProvider : public Provider {
 public:
  RecipeProvider(HtmlElement *element, int columns) : Provider(LISTSRC_RECIPE) {
    // "recipe" counts from 1 and the database index from 0: recipe 1 is database 0.
    db_ = getWidgetIntParamValue(element, "recipe") - 1;
    // At least one slot is read even when columns is zero or negative, so formats_ always has one
    // entry or more.
    const int n = std::max(columns, 1);
    std::vector<char> slots(static_cast<size_t>(n) * kFormatSlot, 0);
    getWidgetArrayStrParam(element, "format", slots.data(), kFormatSlot, n);
    for (int i = 0; i < n; ++i) {
      const char *s = &slots[static_cast<size_t>(i) * kFormatSlot];
      formats_.emplace_back(s, strnlen(s, kFormatSlot));
    }
  }

  int Header(int item, char *buf, size_t size) override {
    const char *name = GetRecipeDBItemName(db_, item);
    // A null name or buffer gives -1; otherwise the name is copied and its printed length goes
    // through TextResult.
    return name && buf ? TextResult(snprintf(buf, size, "%s", name), size) : -1;
  }

  int Cell(int row, int item, char *buf, size_t size, int column) override {
    // A column out of range, or one with an empty format, passes a null format to the database
    // printer.
    const char *fmt = column >= 0 && column < static_cast<int>(formats_.size()) && !formats_[static_cast<size_t>(column)].empty()
                          ? formats_[static_cast<size_t>(column)].c_str()
                          : nullptr;
    return TextResult(GetRecipeDBItemPrintData(db_, row, item, fmt, buf, size), size);
  }

  int Count() override { return std::max(GetRecipeDBRecordNumber(db_), 0); }

  // Only Delete with a selected record acts: that record is made current, then the delete command
  // is written to the command item; either step failing gives -1, any other key or no selection
  // gives 0.
  int Modify(ListView *lv, int key) override {
    const int rec = lv ? lv->SelectedRecord() : -1;
    if (key != LISTKEY_DELETE || rec < 0) return 0;
    if (SetRecipeDBCurrentRecord(db_, rec) < 0) return -1;
    const uint32_t cmd = kCommandDelete;
    return SetRecipeDBItemData(db_, RECIPE_ITEM_COMMAND, &cmd, 4) < 0 ? -1 : 0;
  }

  int CheckChanged() override { return CheckRecipeDbChanged(db_); }

 private:
  int db_ = -1;
  std::vector<std::string> formats_;
};

}  // namespace

std::unique_ptr<Provider> MakeRecipeProvider(HtmlElement *element, int columns) {
  return std::make_unique<RecipeProvider>(element, columns);
}

}  // namespace lists
