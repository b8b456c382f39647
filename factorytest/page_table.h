// The page table: the only place where page ids are bound to page classes.
#pragma once

class QWidget;

struct VekoPageEntry {
  int pageId;                          // 1..10, the id BodyWidget::OpenPage takes
  const char* className;               // the page class built for the id
  const char* titleKey;                // language key of the page's title
  QWidget* (*create)(QWidget* parent); // builds the page with the body as parent
};

// The entries in page-id order; count receives their number.
const VekoPageEntry* VekoPageTable(int* count);
// Page ids in the order of the header's tabs: the six everyday tests first,
// then the pages used at particular stations (database, production, remote
// desktop, camera). Every page has a tab, so every page can be reached.
const int* VekoTabOrder(int* count);
// The entry of pageId, or nullptr.
const VekoPageEntry* VekoFindPage(int pageId);
