// The grey body area under the header: shows exactly one page at a time.
#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

class BodyWidget : public QWidget {
  Q_OBJECT
 public:
  explicit BodyWidget(QWidget* parent);

  // Shows the page of pageId (page table), replacing the one shown. The same
  // id again does nothing; an id outside the table leaves the body empty.
  void OpenPage(int pageId);
  // Builds the shown page again (its texts come from the translator).
  void TranslateUI();

  int PageId() const { return m_pageId; }
  QWidget* Page() const { return m_page; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void DropPage();

  QVBoxLayout* m_layout;      // owned through the widget tree
  int m_pageId = 0;           // id of the page shown, 0 when none
  QPointer<QWidget> m_page;   // the page shown (a child of this widget)
};
