// The blue header bar: the logo and the bar of tabs that choose the page.
#pragma once

#include <QString>
#include <QWidget>

class QTabWidget;
class VekoTester;

// An empty tab page that only carries the page id and its title key.
class HeadTabWidget : public QWidget {
  Q_OBJECT
 public:
  HeadTabWidget(int pageId, const QString& textKey, QWidget* parent);
  int GetPageId() const { return m_pageId; }
  QString GetText() const { return m_textKey; }

 private:
  int m_pageId;       // page opened when this tab is selected
  QString m_textKey;  // language key of the tab title
};

class HeadWidget : public QWidget {
  Q_OBJECT
 public:
  explicit HeadWidget(VekoTester* mainWindow);

  void InitTabWidget(QTabWidget* tabs);
  // Sets every tab title from the translator.
  void TranslateUI();
  // Selects the first tab and opens its page.
  void Init();
  // Selects the tab of pageId, which opens its page. Result: false when no
  // tab shows that page (nothing changes).
  bool SelectPage(int pageId);
  QTabWidget* Tabs() const { return m_tabs; }

 public slots:
  void OnCurrentIndexChanged(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  VekoTester* m_mainWindow;  // the window this header belongs to
  QTabWidget* m_tabs;        // "menuTab", owned through the widget tree
};
