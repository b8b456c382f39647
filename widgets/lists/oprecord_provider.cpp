// Operation-record lists (source 4): the records of one storage, newest
// first, a field per item.
#include <algorithm>
#include <cstring>

#include "runtime/services/operation_records.h"
#include "widgets/lists/list_internal.h"
#include "widgets/widget_params.h"

namespace lists {

namespace {

// Each cell is one field of one record, fetched from the operation-record service by row, storage
// and item; the column is ignored, so no per-column format applies.
class OpRecordProvider : public Provider {
 public:
  explicit OpRecordProvider(HtmlElement *element) : Provider(LISTSRC_OPRECORD) {
    storage_ = getWidgetIntParamValue(element, "storage");
  }
  // Header texts are consecutive symbols from 23 on: item 2 reads symbol 25.
  int Header(int item, char *buf, size_t size) override { return SymbolText(23 + item, buf, size); }
  int Cell(int row, int item, char *buf, size_t size, int /*column*/) override {
    if (!buf || size == 0 || row < 0) return -1;
    buf[0] = 0;
    const int n = GetOperationRecordInfo(row, storage_, item, buf, static_cast<int>(size));
    // A negative service result means no text; otherwise the length is measured with strnlen
    // capped at size, so an unterminated fill is never read past the buffer.
    if (n < 0) return -1;
    return TextResult(static_cast<int>(strnlen(buf, size)), size);
  }
  // A negative record count from the service shows as zero rows.
  int Count() override { return std::max(GetOperationRecordNumber(storage_), 0); }
  int Modify(ListView * /*lv*/, int /*key*/) override { return 0; }
  int CheckChanged() override { return CheckOpRecordChanged() >= 0 ? Count() : -1; }

 private:
  int storage_ = 0;
};

}  // namespace

std::unique_ptr<Provider> MakeOpRecordProvider(HtmlElement *element) {
  return std::make_unique<OpRecordProvider>(element);
}

}  // namespace lists
