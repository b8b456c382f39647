// The production-line page: follows the test fixture's report of a board
// being programmed and self-tested on "/dev/ttyS2", and turns the known
// phrases into coloured result lines.
#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

#include "pages/fixture_line_assembler.h"

class QPushButton;
class QSerialPort;
class QTabWidget;
class QTextEdit;
class QTimer;

class ToolProductionTest : public QWidget {
  Q_OBJECT
 public:
  explicit ToolProductionTest(QWidget* parent);
  ~ToolProductionTest() override;

  void OpenComPort();
  void CloseComPort();
  // Feeds received bytes through the line assembler.
  void ProcessData(const QByteArray& data);
  // Applies the phrase table to one complete line.
  void ParseLine(const QString& line);
  // Appends "******** text" to both views, green for a pass, red otherwise.
  void AddTestResult(const QString& text, bool pass);
  void ShowResult(QTextEdit* view, const QString& text, bool pass);

  QTextEdit* SummaryView() const { return m_summary; }
  QTextEdit* DetailView() const { return m_detail; }
  QTabWidget* Views() const { return m_views; }
  bool IsPortOpen() const { return m_port != nullptr; }
  const QByteArray& PendingLine() const { return m_lines.Pending(); }

 public slots:
  void OnTimer();
  void OnSerialportRead();
  void OnSerialportWritten(qint64 bytes);
  void OnBtnSummaryClicked();
  void OnBtnDetailClicked();
  void OnBtnResetClicked();

 private:
  void AppendDetail(const QString& text);

  QSerialPort* m_port = nullptr;   // open port, nullptr while closed
  FixtureLineAssembler m_lines;    // pending line and line-end state
  bool m_ubootBurned = false;      // "successed in downloading uboot" seen for this board
  bool m_rootfsBurned = false;     // "successed in download part rootfs" seen for this board
  QPushButton* m_btnSummary;       // "btnSummary"
  QPushButton* m_btnDetail;        // "btnDetail"
  QPushButton* m_btnReset;         // "btnReset"
  QTabWidget* m_views;             // tab 0 summary, tab 1 detail; bar hidden
  QTextEdit* m_summary;            // result lines only
  QTextEdit* m_detail;             // every byte received plus the result lines
  QTimer* m_startTimer;            // opens the port once the page is shown
};
