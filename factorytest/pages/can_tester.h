// The CAN page: opens a raw CAN socket on "can0", sends one 8-byte frame
// from a hex field and shows every frame received; and its reader thread.
#pragma once

#include <atomic>

#include <QThread>
#include <QWidget>

#include "veko_can_socket.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

// Reads frames from a socket it does not own and reports each as text.
// stop() returns only once run() has ended, and run() wakes at once for it
// (it never sleeps in a polling loop).
class CanThread : public QThread {
  Q_OBJECT
 public:
  CanThread(int socket, QObject* parent);
  ~CanThread() override;

  // Ends run() and waits for it.
  void stop();
  // "id:<decimal>,len:<decimal>,data:<16 hex digits>" for frame.
  static QString FormatFrame(const VekoCanFrame& frame);

 signals:
  void message(QString text);

 protected:
  void run() override;

 private:
  const int m_socket;              // the page's socket, read only here
  int m_wake[2] = {-1, -1};        // stop() writes to [1]; run() polls [0]
  std::atomic<bool> m_running{true};
};

class CanTester : public QWidget {
  Q_OBJECT
 public:
  explicit CanTester(QWidget* parent);
  ~CanTester() override;

  // Opens "can0" (index 0) or "can1" and starts the reader. Result: the
  // socket is open (a failure is shown to the operator; no thread starts).
  bool StartCan(int index);
  // Stops the reader, then closes the socket.
  void StopCan();

  bool IsOpen() const { return m_socket >= 0; }
  QPushButton* OpenButton() const { return m_open; }
  QLineEdit* SendField() const { return m_send; }
  QTextEdit* ReceiveView() const { return m_receive; }
  CanThread* Reader() const { return m_thread; }

 public slots:
  void OnOpenCloseCanPort(bool checked);
  void OnBtnSendClicked(bool checked);
  void OnMessage(QString text);

 private:
  int m_socket = -1;              // -1 while closed
  CanThread* m_thread = nullptr;  // the reader while open, owned
  QComboBox* m_interfaces;
  QPushButton* m_open;            // "btnOpenCom"
  QLineEdit* m_send;              // up to 16 hex digits
  QTextEdit* m_receive;           // bounded report view
};
