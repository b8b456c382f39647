// The page table: the only place where page ids are bound to page classes.
#pragma once

class QWidget;

struct VekoPageEntry {
  int pageId;                          // 1..10, the id BodyWidget::OpenPage takes
  const char* className;               // the page class built for the id
  const char* titleKey;                // language key of the page's title
  bool hasTab;                         // whether the header shows a tab for it
  QWidget* (*create)(QWidget* parent); // builds the page with the body as parent
};

// The entries in page-id order; count receives their number.
const VekoPageEntry* VekoPageTable(int* count);
// The entry of pageId, or nullptr.
const VekoPageEntry* VekoFindPage(int pageId);
