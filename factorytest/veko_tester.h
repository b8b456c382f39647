// The tool's main window: header over body, the size of the screen.
#pragma once

#include <QMainWindow>

class BodyWidget;
class HeadWidget;
class QTimer;

class VekoTester : public QMainWindow {
  Q_OBJECT
 public:
  explicit VekoTester(QWidget* parent);

  // Asks for the header titles and the shown page to be rebuilt from the
  // translator; the rebuild runs from the event loop, never from the caller.
  void TranslateUI();
  // Shows pageId with its tab marked. Result: false for an unknown id.
  bool OpenPage(int pageId);
  BodyWidget* GetBody() const { return m_body; }
  HeadWidget* GetHead() const { return m_head; }

 public slots:
  void OnTimer();

 private:
  HeadWidget* m_head;      // "headerWidget"
  BodyWidget* m_body;      // "bodyWidget"
  QTimer* m_retranslate;   // single-shot, 1 ms
};

// The main window; pages use it to ask for retranslation.
extern VekoTester* g_mainwnd;
