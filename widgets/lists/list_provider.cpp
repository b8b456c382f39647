// The provider entry points: creation by "source" and the calls the list
// view makes, each null-safe.
#include <new>

#include "widgets/lists/list_internal.h"
#include "widgets/widget_params.h"

// The handle that the C entry points pass around: it owns the provider object, so deleting the
// handle also destroys the provider.
struct HMIListProvider {
  std::unique_ptr<lists::Provider> impl;
};

namespace {
// A null handle gives a null provider, so each entry point below can return -1 instead of
// dereferencing it.
lists::Provider *Impl(HMIListProvider *p) { return p ? p->impl.get() : nullptr; }
}  // namespace

PANEL_EXTERN_C PANEL_API HMIListProvider *HMICreateProivder(HSDLWND listview, HtmlElement *element) {
  using namespace lists;
  // For a registered list view, sort, flags and column count come from its record, not from the
  // element. Create registers the record before calling this, so the two agree.
  const ListView *lv = listview ? ListViewOf(listview) : nullptr;
  const int source = getWidgetIntParamValue(element, "source");
  const int sort = lv ? lv->sort : getWidgetIntParamValue(element, "sort");
  const uint32_t flags = lv ? lv->flags : getWidgetU32ParamValue(element, "flags");
  const int columns = lv ? lv->columnCount : getWidgetIntParamValue(element, "itemnum");
  std::unique_ptr<Provider> impl;
  // An unknown source, a factory returning null and a bad_alloc thrown inside a factory all give
  // the caller the same null result.
  try {
    switch (source) {
      case LISTSRC_ALARM:
      case LISTSRC_EVENT: impl = MakeAlarmProvider(source, element, sort, flags, columns); break;
      case LISTSRC_RECIPE: impl = MakeRecipeProvider(element, columns); break;
      case LISTSRC_SAMPLE: impl = MakeSampleProvider(element, columns); break;
      case LISTSRC_OPRECORD: impl = MakeOpRecordProvider(element); break;
      case LISTSRC_FILES: impl = MakeFileProvider(element); break;
      default: return nullptr;
    }
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  if (!impl) return nullptr;
  // If this allocation fails, impl still owns the provider and destroys it on return.
  auto *p = new (std::nothrow) HMIListProvider;
  if (p) p->impl = std::move(impl);
  return p;
}

PANEL_EXTERN_C PANEL_API void HMIReleaseProvider(HMIListProvider *provider) { delete provider; }

PANEL_EXTERN_C PANEL_API int getProviderHeaderItem(HMIListProvider *provider, int item, char *buffer, int size) {
  lists::Provider *p = Impl(provider);
  if (!p || !buffer || size <= 0) return -1;
  // The buffer is emptied first, so a provider that writes nothing leaves an empty string. Paint
  // skips any result of 0 or less.
  buffer[0] = 0;
  return p->Header(item, buffer, static_cast<size_t>(size));
}

PANEL_EXTERN_C PANEL_API int getProviderRecordItem(HMIListProvider *provider, int row, int item, char *buffer, int size,
                                                   int column) {
  lists::Provider *p = Impl(provider);
  if (!p || !buffer || size <= 0) return -1;
  buffer[0] = 0;
  return p->Cell(row, item, buffer, static_cast<size_t>(size), column);
}

PANEL_EXTERN_C PANEL_API int getProviderRecordNum(HMIListProvider *provider) {
  lists::Provider *p = Impl(provider);
  return p ? p->Count() : -1;
}

PANEL_EXTERN_C PANEL_API int ModifyProviderRecord(HMIListProvider *provider, HSDLWND listview, int key) {
  lists::Provider *p = Impl(provider);
  // Modify needs the list view record, so a window that is not a list view gives -1.
  lists::ListView *lv = listview ? lists::ListViewOf(listview) : nullptr;
  return p && lv ? p->Modify(lv, key) : -1;
}

PANEL_EXTERN_C PANEL_API int CheckAndRefreshProviderChanged(HMIListProvider *provider) {
  lists::Provider *p = Impl(provider);
  return p ? p->CheckChanged() : -1;
}

PANEL_EXTERN_C PANEL_API int SkipProvider(HMIListProvider *provider, HSDLWND listview, int skip) {
  lists::Provider *p = Impl(provider);
  // Skip and Select may receive a null record. The provider defaults return -1 for Skip and 0 for
  // Select.
  return p ? p->Skip(listview ? lists::ListViewOf(listview) : nullptr, skip) : -1;
}

PANEL_EXTERN_C PANEL_API int onSelectRecordChanged(HMIListProvider *provider, HSDLWND listview, int row) {
  lists::Provider *p = Impl(provider);
  return p ? p->Select(listview ? lists::ListViewOf(listview) : nullptr, row) : -1;
}
